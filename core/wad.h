#pragma once
// The WAD directory walk and the dispatch of its entries.
//
// WAD header (offsets from the start of the file, little-endian):
//   0  4  identification, never read by the walk ("IWAD" or "PWAD", see isWadKind)
//   4  4  lump count, unsigned
//   8  4  directory offset, unsigned
// Directory: lump count entries of 16 bytes from the directory offset:
//   0  4  lump offset, unsigned
//   4  4  lump size, unsigned
//   8  8  lump name, NUL-filled, used as it stands

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/files.h"

namespace core {

struct LumpEntry {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::array<std::uint8_t, 8> name{};  // as stored, NUL bytes included
  std::string_view nameText() const {
    return {reinterpret_cast<const char*>(name.data()), name.size()};
  }
};

// The map whose lumps are being handled; a marker of one kind leaves the other kind's
// fields alone. Held as single-precision values, as the marker parse reads them.
struct MapId {
  float episode = 0;
  float map = 0;
  float mapNumber = 0;
};

struct WadHeader {
  std::uint64_t lumpCount = 0;
  std::uint64_t directoryOffset = 0;
};

// The program's part of the walk. For every complete entry, in directory order:
//   1. beforeDispatch(entry)
//   2. the dispatch, all six tests for every entry, in this order (no two take the same
//      first letter, so at most one matches):
//        N[1] = 'E' and N[3] = 'M'  -> marker parse into the MapId
//        N[1..3] = "MAP"            -> marker parse into the MapId
//        N[1..6] = "THINGS"         -> things(entry)
//        N[1..8] = "LINEDEFS"       -> linedefs(entry)
//        N[1..6] = "REJECT"         -> reject(entry)
//        N[1..7] = "SECTORS"        -> sectors(entry)
//   3. afterDispatch(entry)
// Entries that lie wholly past the end of the file are all zeros (offset 0, size 0,
// eight NUL bytes: no test matches); they are handed over at once as zeroEntries(n).
class WalkHandlers {
 public:
  virtual ~WalkHandlers() = default;
  virtual void beforeDispatch(const LumpEntry&) {}
  virtual void things(const LumpEntry&) {}
  virtual void linedefs(const LumpEntry&) {}
  virtual void reject(const LumpEntry&) {}
  virtual void sectors(const LumpEntry&) {}
  virtual void afterDispatch(const LumpEntry&) {}
  // The directory that the header declares reaches past the end of the file (of
  // fileLength bytes): what lies past the end reads as zeros. Called once, before the
  // first entry.
  virtual void directoryPastEnd(const WadHeader&, std::uint64_t /*fileLength*/) {}
  // By default each zero entry goes through beforeDispatch and afterDispatch.
  virtual void zeroEntries(std::uint64_t count);
};

// The bare WAD name that both programs show: the part of the name behind its last
// backslash, upper-cased. Only the backslash separates, as on DOS, so a slash or a drive
// colon stays part of it.
std::string bareWadName(std::string_view wadName);

WadHeader readHeader(common::Files& files, int channel);

// Whether the first four bytes of a file say it is a WAD: "IWAD" or "PWAD". The walk takes
// any file as it is; the census examines only the files that say so.
inline constexpr std::size_t kWadKindBytes = 4;
bool isWadKind(std::string_view firstBytes);

// The map-marker parse of one entry name (dispatch tests 1 and 2).
void parseMarker(const LumpEntry& entry, MapId& mapId);

// Walks the directory of the WAD open on the channel; returns after the last entry.
void walkDirectory(common::Files& files, int channel, MapId& mapId, WalkHandlers& handlers);

// The records of one lump, read in blocks of whole records for the tallies. Only the records
// that begin inside the file are visited: past the end of the file every byte reads as 0, and
// a record of zeros counts nothing in any tally (type 0 is in no table, special 0 in no set),
// so the cost stays that of the bytes that exist however large the lump's size says it is.
// The record that straddles the end of the file comes with its missing bytes as 0.
class RecordBlocks {
 public:
  RecordBlocks(common::Files& files, int channel, const LumpEntry& lump, std::size_t recordSize);

  // Reads the next block; false when every record that begins inside the file was seen.
  bool next();
  // The block's bytes: whole records, except that the lump's last record is cut where the
  // lump ends. They lie in the channel's buffer, read there once and not copied, until the
  // next read on the channel.
  std::span<const std::uint8_t> block() const { return block_; }

 private:
  common::Files& files_;
  int channel_;
  std::uint64_t position_;  // file offset of the next block
  std::uint64_t end_;       // file offset just past the last byte to visit
  std::size_t blockBytes_;  // the whole records that fit in one block
  std::span<const std::uint8_t> block_;
};

}  // namespace core
