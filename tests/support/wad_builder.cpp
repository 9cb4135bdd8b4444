/*
 * Puts together WAD files byte by byte, including ones whose header or directory does not match
 * the data. Lumps add to the data and the directory as they are called, header overrides are only
 * stored, and bytes() lays everything out at the end. OpenedWad puts such bytes in a file system
 * in memory and opens them on a channel.
 */
#include "tests/support/wad_builder.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr std::size_t kHeaderSize = 12;

// Writes the low byte first. Both positions must already exist, as the vector is not grown here
// the way put4 does it.
void put2(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::array<std::uint8_t, 16> entryBytes(std::string_view name, std::uint32_t offset,
                                        std::uint32_t size) {
  std::array<std::uint8_t, 16> raw{};
  // The offset goes to bytes 0-3 and the size to 4-7, low byte first: offset 300 (0x12C) is stored
  // as 2C 01 00 00. The name fills bytes 8-15.
  for (int i = 0; i < 4; ++i) {
    raw[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    raw[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  auto n = lumpName(name);
  std::copy(n.begin(), n.end(), raw.begin() + 8);
  return raw;
}

}  // namespace

std::array<std::uint8_t, 8> lumpName(std::string_view text) {
  std::array<std::uint8_t, 8> name{};
  for (std::size_t i = 0; i < name.size() && i < text.size(); ++i) {
    name[i] = static_cast<std::uint8_t>(text[i]);
  }
  return name;
}

Bytes thing(std::uint16_t type, std::uint8_t flags, std::uint8_t byte9) {
  Bytes record(10, 0);
  put2(record, 6, type);
  record[8] = flags;
  record[9] = byte9;
  return record;
}

Bytes linedef(std::uint16_t special) {
  Bytes record(14, 0);
  put2(record, 6, special);
  return record;
}

Bytes sector(std::uint16_t special) {
  Bytes record(26, 0);
  put2(record, 22, special);
  return record;
}

Bytes join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes join(std::initializer_list<Bytes> parts) { return join(std::vector<Bytes>(parts)); }

Bytes cut(Bytes bytes, std::size_t count) {
  if (bytes.size() > count) bytes.resize(count);
  return bytes;
}

void put4(Bytes& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get4(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Bytes past the end count as zero, so a short input still gives a value.
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  }
  return value;
}

WadBuilder::WadBuilder() = default;

WadBuilder& WadBuilder::identification(std::string_view four) {
  identification_ = std::string(four.substr(0, 4));
  // Fills a shorter text with NUL bytes, because bytes() reads four characters without checking.
  identification_.resize(4, '\0');
  return *this;
}

WadBuilder& WadBuilder::marker(std::string_view name) { return lump(name, {}); }

WadBuilder& WadBuilder::lump(std::string_view name, const Bytes& data) {
  // Taken before the data is appended, so it is where this lump starts: the first is at 12, and if
  // that one holds 20 bytes, the next is at 32.
  auto offset = static_cast<std::uint32_t>(kHeaderSize + data_.size());
  entries_.push_back({entryBytes(name, offset, static_cast<std::uint32_t>(data.size()))});
  dataOffsets_.push_back(offset);
  data_.insert(data_.end(), data.begin(), data.end());
  return *this;
}

WadBuilder& WadBuilder::entry(std::string_view name, std::uint32_t offset, std::uint32_t size) {
  // The data is left alone, so the offsets of later lumps do not move.
  entries_.push_back({entryBytes(name, offset, size)});
  dataOffsets_.push_back(offset);
  return *this;
}

WadBuilder& WadBuilder::rawEntry(const std::array<std::uint8_t, 16>& bytes) {
  entries_.push_back({bytes});
  // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 does not fit
  // a 32-bit int.
  dataOffsets_.push_back(static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                    static_cast<std::uint32_t>(bytes[3]) << 24));
  return *this;
}

WadBuilder& WadBuilder::lumpCount(std::uint32_t count) {
  lumpCount_ = count;
  return *this;
}

WadBuilder& WadBuilder::directoryOffset(std::uint32_t offset) {
  directoryOffset_ = offset;
  return *this;
}

WadBuilder& WadBuilder::trailer(const Bytes& bytes) {
  trailer_ = bytes;
  return *this;
}

WadBuilder& WadBuilder::truncateTo(std::size_t length) {
  truncateTo_ = length;
  return *this;
}

std::uint32_t WadBuilder::dataOffset(std::size_t index) const { return dataOffsets_.at(index); }

// The result grows with every lump that has data, so it is final only after the last one is added.
std::uint32_t WadBuilder::trueDirectoryOffset() const {
  return static_cast<std::uint32_t>(kHeaderSize + data_.size());
}

Bytes WadBuilder::bytes() const {
  Bytes file(kHeaderSize, 0);
  for (std::size_t i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(identification_[i]);
  // An override changes only the header field; the directory itself is still written right after
  // the data.
  put4(file, 4, lumpCount_.value_or(static_cast<std::uint32_t>(entries_.size())));
  put4(file, 8, directoryOffset_.value_or(trueDirectoryOffset()));
  file.insert(file.end(), data_.begin(), data_.end());
  for (const auto& e : entries_) file.insert(file.end(), e.raw.begin(), e.raw.end());
  file.insert(file.end(), trailer_.begin(), trailer_.end());
  // Applied last, so it can cut the trailer and the directory too; a length beyond the end adds
  // nothing.
  if (truncateTo_ && file.size() > *truncateTo_) file.resize(*truncateTo_);
  return file;
}

OpenedWad::OpenedWad(const Bytes& bytes, int channel, const std::string& name)
    : files_(fileSystem_), channel_(channel) {
  // The file has to be in place before openFile asks for it by name.
  fileSystem_.addFile(name, bytes);
  files_.openFile(name, channel_, common::Access::ReadOnly);
}

OpenedWad::~OpenedWad() = default;

}  // namespace testsupport
