#include "core/wad.h"

#include <algorithm>

#include "common/text/number_text.h"
#include "common/text/strings.h"

namespace core {

namespace {

constexpr std::uint64_t kEntrySize = 16;
// The directory is read 4096 entries (64 KiB) at a time into a buffer of its own, since the
// handlers read their lumps at other positions in between.
constexpr std::uint64_t kEntriesPerBlock = 4096;

constexpr std::uint64_t assemble4(const std::uint8_t* bytes) {
  return static_cast<std::uint64_t>(bytes[0]) | static_cast<std::uint64_t>(bytes[1]) << 8 |
         static_cast<std::uint64_t>(bytes[2]) << 16 | static_cast<std::uint64_t>(bytes[3]) << 24;
}

// An entry name's eight bytes as one little-endian word, so that a test of its first letters
// is one masked comparison.
constexpr std::uint64_t nameWord(const std::array<std::uint8_t, 8>& name) {
  // Written out, not as a loop, so that the compiler makes it one load.
  return assemble4(name.data()) | assemble4(name.data() + 4) << 32;
}

// The first letters of a name that a dispatch test compares, and the word they make.
struct NamePrefix {
  std::uint64_t mask = 0;
  std::uint64_t word = 0;
  explicit constexpr NamePrefix(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      mask |= std::uint64_t{0xFF} << (8 * i);
      word |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(letters[i])) << (8 * i);
    }
  }
  constexpr bool starts(std::uint64_t name) const { return (name & mask) == word; }
};
constexpr NamePrefix kThings{"THINGS"};
constexpr NamePrefix kLinedefs{"LINEDEFS"};
constexpr NamePrefix kReject{"REJECT"};
constexpr NamePrefix kSectors{"SECTORS"};
constexpr NamePrefix kMap{"MAP"};

float numericValue(const LumpEntry& entry, std::size_t first, std::size_t count) {
  const std::string_view text = entry.nameText().substr(first, count);
  // Digits alone, as a map marker's are, make their number without the whole parse.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return static_cast<float>(value);
  }
  return static_cast<float>(common::textToNumber(text));
}

LumpEntry decodeEntry(const std::uint8_t* bytes) {
  LumpEntry entry;
  entry.offset = assemble4(bytes);
  entry.size = assemble4(bytes + 4);
  std::copy(bytes + 8, bytes + 16, entry.name.begin());
  return entry;
}

// Every test compares the name's first letter, and no two tests take the same first letter
// (the markers E and M, then T, L, R and S): the letter tells which one test can match, and
// an entry of none of them, most entries, costs one look at it.
void dispatch(const LumpEntry& entry, MapId& mapId, WalkHandlers& handlers) {
  const std::uint64_t name = nameWord(entry.name);
  switch (entry.name[0]) {
    case 'E':
    case 'M':
      parseMarker(entry, mapId);
      break;
    case 'T':
      if (kThings.starts(name)) handlers.things(entry);
      break;
    case 'L':
      if (kLinedefs.starts(name)) handlers.linedefs(entry);
      break;
    case 'R':
      if (kReject.starts(name)) handlers.reject(entry);
      break;
    case 'S':
      if (kSectors.starts(name)) handlers.sectors(entry);
      break;
    default:
      break;
  }
}

}  // namespace

void WalkHandlers::zeroEntries(std::uint64_t count) {
  const LumpEntry zero{};
  for (std::uint64_t i = 0; i < count; ++i) {
    beforeDispatch(zero);
    afterDispatch(zero);
  }
}

std::string bareWadName(std::string_view wadName) {
  const std::size_t slash = wadName.rfind('\\');
  return common::upperCase(slash == std::string_view::npos ? wadName : wadName.substr(slash + 1));
}

bool isWadKind(std::string_view firstBytes) { return firstBytes == "IWAD" || firstBytes == "PWAD"; }

WadHeader readHeader(common::Files& files, int channel) {
  // Bytes 0 to 3, the file's kind, are never read: any file is walked.
  std::array<std::uint8_t, 8> bytes{};
  files.readBytesAt(channel, 5, bytes);
  WadHeader header;
  header.lumpCount = assemble4(bytes.data());
  header.directoryOffset = assemble4(bytes.data() + 4);
  return header;
}

void parseMarker(const LumpEntry& entry, MapId& mapId) {
  const auto& n = entry.name;
  // Only one character is read for the episode and one for the map, so E1M10 is map 1.
  if (n[0] == 'E' && n[2] == 'M') {
    mapId.episode = numericValue(entry, 1, 1);
    mapId.map = numericValue(entry, 3, 1);
  }
  if (kMap.starts(nameWord(n))) mapId.mapNumber = numericValue(entry, 3, 2);
}

void walkDirectory(common::Files& files, int channel, MapId& mapId, WalkHandlers& handlers) {
  const WadHeader header = readHeader(files, channel);
  const std::uint64_t length = files.fileLength(channel);
  if (header.directoryOffset + header.lumpCount * kEntrySize > length)
    handlers.directoryPastEnd(header, length);

  // Entries that begin inside the file are read; the one that straddles its end gets zeros
  // for its missing bytes. Every entry after it is all zeros and goes over in one call.
  std::uint64_t present = 0;
  if (header.directoryOffset < length) {
    present =
        std::min(header.lumpCount, (length - header.directoryOffset + kEntrySize - 1) / kEntrySize);
  }

  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min(present, kEntriesPerBlock) * kEntrySize));
  std::size_t inBlock = 0;
  std::size_t blockEntries = 0;
  for (std::uint64_t index = 0; index < present; ++index) {
    if (inBlock == blockEntries) {
      blockEntries = static_cast<std::size_t>(std::min(present - index, kEntriesPerBlock));
      files.readBytesAt(channel, header.directoryOffset + index * kEntrySize + 1,
                        std::span(block.data(), blockEntries * kEntrySize));
      inBlock = 0;
    }
    const LumpEntry entry = decodeEntry(block.data() + inBlock * kEntrySize);
    ++inBlock;
    handlers.beforeDispatch(entry);
    dispatch(entry, mapId, handlers);
    handlers.afterDispatch(entry);
  }
  if (header.lumpCount > present) handlers.zeroEntries(header.lumpCount - present);
}

RecordBlocks::RecordBlocks(common::Files& files, int channel, const LumpEntry& lump,
                           std::size_t recordSize)
    : files_(files),
      channel_(channel),
      position_(lump.offset),
      end_(lump.offset),
      blockBytes_(common::Files::kBlockBytes / recordSize * recordSize) {
  const std::uint64_t length = files.fileLength(channel);
  const std::uint64_t lumpEnd = lump.offset + lump.size;
  if (lump.offset < length) {
    const std::uint64_t records = (length - lump.offset + recordSize - 1) / recordSize;
    end_ = std::min(lumpEnd, lump.offset + records * recordSize);
  }
}

bool RecordBlocks::next() {
  if (position_ >= end_) return false;
  const auto size =
      static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes_, end_ - position_));
  block_ = files_.blockAt(channel_, position_ + 1, size);
  position_ += size;
  return true;
}

}  // namespace core
