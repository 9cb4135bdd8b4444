#pragma once
// A small WAD builder for tests: lumps and markers in order, then the directory, with ways to
// write hostile headers and directory entries.
//
//   using namespace testsupport;
//   Bytes wad = WadBuilder()
//                   .marker("E1M1")
//                   .lump("THINGS", join({thing(66, 7), thing(1, 0)}))
//                   .lump("LINEDEFS", linedef(11))
//                   .bytes();
//   OpenedWad opened(wad);  // then walkDirectory(opened.files(), opened.channel(), ...)
//
// Layout of bytes(): the 12-byte header ("PWAD", lump count, directory offset), the data of
// every lump in the order given, then the directory of 16-byte entries. Every entry points at
// its own data; a marker or an empty lump points at the data position where it stands.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/files.h"
#include "testing/memory_file_system.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The 8 name bytes of an entry: the text cut to 8 bytes or filled with NUL bytes. The text may
// hold NUL bytes of its own (std::string_view("\0ABC", 4)).
std::array<std::uint8_t, 8> lumpName(std::string_view text);

// One THINGS record (10 bytes): bytes 0-5 zero, type at 6-7, flags at 8, byte 9 as given.
Bytes thing(std::uint16_t type, std::uint8_t flags, std::uint8_t byte9 = 0);
// One LINEDEFS record (14 bytes): the special at offsets 6-7, every other byte zero.
Bytes linedef(std::uint16_t special);
// One SECTORS record (26 bytes): the special at offsets 22-23, every other byte zero.
Bytes sector(std::uint16_t special);

// The records one after another.
Bytes join(std::initializer_list<Bytes> parts);
Bytes join(const std::vector<Bytes>& parts);
// The first `count` bytes (or all of them when there are fewer).
Bytes cut(Bytes bytes, std::size_t count);

// Little-endian helpers for hand-made bytes.
void put4(Bytes& bytes, std::size_t at, std::uint32_t value);  // grows the bytes as needed
std::uint32_t get4(const Bytes& bytes, std::size_t at);

class WadBuilder {
 public:
  WadBuilder();

  // The first four bytes of the file ("PWAD" by default); never read by the walk.
  WadBuilder& identification(std::string_view four);
  // An entry of size 0 (a map marker such as "E1M1" or "MAP01").
  WadBuilder& marker(std::string_view name);
  // An entry with data; the data is placed after the header and the earlier lumps.
  WadBuilder& lump(std::string_view name, const Bytes& data);
  // A directory entry of your choosing, with no data of its own: any offset, any size.
  WadBuilder& entry(std::string_view name, std::uint32_t offset, std::uint32_t size);
  // A directory entry of 16 raw bytes.
  WadBuilder& rawEntry(const std::array<std::uint8_t, 16>& bytes);
  // Header fields of your choosing in place of the true count and offset.
  WadBuilder& lumpCount(std::uint32_t count);
  WadBuilder& directoryOffset(std::uint32_t offset);
  // Bytes written after the directory.
  WadBuilder& trailer(const Bytes& bytes);
  // The file cut to this many bytes (e.g. through the middle of the directory).
  WadBuilder& truncateTo(std::size_t length);

  // The offset at which the data of the i-th entry (0-based, in the order added) starts.
  std::uint32_t dataOffset(std::size_t index) const;
  // Where the directory starts in bytes() (before any override of the header field).
  std::uint32_t trueDirectoryOffset() const;

  Bytes bytes() const;

 private:
  struct Entry {
    std::array<std::uint8_t, 16> raw{};
  };
  std::string identification_ = "PWAD";
  Bytes data_;  // the lump data, starting at file offset 12
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> dataOffsets_;
  std::optional<std::uint32_t> lumpCount_;
  std::optional<std::uint32_t> directoryOffset_;
  Bytes trailer_;
  std::optional<std::size_t> truncateTo_;
};

// A WAD held by a file system in memory and opened read-only on a channel, ready for the walk
// and the tallies.
class OpenedWad {
 public:
  explicit OpenedWad(const Bytes& bytes, int channel = 1, const std::string& name = "TEST.WAD");
  ~OpenedWad();
  OpenedWad(const OpenedWad&) = delete;
  OpenedWad& operator=(const OpenedWad&) = delete;

  common::Files& files() { return files_; }
  int channel() const { return channel_; }
  common::MemoryFileSystem& fileSystem() { return fileSystem_; }

 private:
  common::MemoryFileSystem fileSystem_;
  common::Files files_;
  int channel_;
};

}  // namespace testsupport
