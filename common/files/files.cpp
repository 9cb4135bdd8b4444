// The channel table. Short reads go through one buffer per channel, since the programs read
// some files one byte at a time; writes go straight to the file, so nothing waits in memory
// for a close, and the length that a channel reports follows each write.

#include "common/files/files.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace common {

namespace {

constexpr std::size_t kBufferSize = Files::kBlockBytes;
// A refill starts at the block boundary below the asked position, so reading backwards
// a little is served from the buffer too.
constexpr std::uint64_t kBlock = 4096;
// Reads of this length or more that the buffer does not hold go straight into the caller's
// span: the walk reads whole directory blocks and lumps, and copying them through the buffer
// (or refilling it with 64 KiB for a lump of a few hundred bytes) would only cost time. Reads
// shorter than this are the byte-by-byte kind, which the buffer is for.
constexpr std::size_t kDirectRead = 256;

constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 255;

Location at(Operation operation, int channel) {
  return {operation, static_cast<std::uint16_t>(channel)};
}

}  // namespace

struct Files::Channel {
  std::unique_ptr<OpenFile> file;
  FileIdentity identity;
  Access access = Access::ReadOnly;
  // The file's length. On a read-only channel it is asked of the file once and then kept:
  // a whole write through any channel on the same file sets it, a failed one makes it asked
  // again; the walk asks for it at every lump. A file open for writing is asked at every
  // fileLength, since another program may add to it while it is open (the report between
  // two outputs): the output then goes behind those bytes, and a write cut short takes back
  // its own bytes only. Its write right after keeps using the length just asked.
  std::optional<std::uint64_t> length;

  // The bytes at file offsets bufferStart .. bufferStart + bufferFilled - 1. When the
  // file ended inside the buffer, every byte behind them is 0.
  std::vector<std::uint8_t> buffer;
  std::uint64_t bufferStart = 0;
  std::size_t bufferFilled = 0;
  bool bufferValid = false;
  bool bufferReachesEnd = false;

  bool holds(std::uint64_t offset, std::size_t count) const {
    if (!bufferValid || offset < bufferStart) return false;
    if (bufferReachesEnd) return true;
    const std::uint64_t into = offset - bufferStart;
    return into <= bufferFilled && count <= bufferFilled - into;
  }

  // Copies the bytes at offset .. offset + out.size() - 1, which the buffer holds: the part
  // read from the file, then 0 for what lies past its end.
  void copyHeld(std::uint64_t offset, std::span<std::uint8_t> out) const {
    const std::uint64_t into = offset - bufferStart;
    std::size_t filled = 0;
    if (into < bufferFilled) {
      filled = std::min(out.size(), bufferFilled - static_cast<std::size_t>(into));
      std::memcpy(out.data(), buffer.data() + into, filled);
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(filled), out.end(), std::uint8_t{0});
  }
};

Files::Files(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
Files::~Files() = default;

// Opening a channel that is in use closes its file first; the programs never do it.
void Files::openFile(std::string_view name, int number, Access access) {
  if (number < kLowestChannel || number > kHighestChannel)
    throw Failure(Fault::BadFileNameOrNumber, at(Operation::OpenFile, number));
  channels_[static_cast<std::size_t>(number)].reset();
  Fault fault = Fault::PathFileAccess;
  std::unique_ptr<OpenFile> file = fileSystem_.open(name, access, fault);
  if (!file) throw Failure(fault, at(Operation::OpenFile, number));
  auto entry = std::make_unique<Channel>();
  entry->identity = file->identity();
  entry->access = access;
  entry->file = std::move(file);
  channels_[static_cast<std::size_t>(number)] = std::move(entry);
  highestOpened_ = std::max(highestOpened_, number);
}

std::uint64_t Files::fileLength(int number) {
  Channel& entry = channel(number, Operation::FileLength);
  if (entry.length && entry.access == Access::ReadOnly) return *entry.length;
  std::uint64_t bytes = 0;
  if (auto fault = entry.file->length(bytes))
    throw Failure(*fault, at(Operation::FileLength, number));
  entry.length = bytes;
  return bytes;
}

void Files::readBytesAt(int number, std::uint64_t position, std::span<std::uint8_t> out) {
  read(number, position, out);
}

std::span<const std::uint8_t> Files::blockAt(int number, std::uint64_t position,
                                             std::size_t count) {
  Channel& entry = channel(number, Operation::ReadBytes);
  if (position < 1) throw Failure(Fault::BadRecordNumber, at(Operation::ReadBytes, number));
  count = std::min(count, kBufferSize);
  if (count == 0) return {};
  const std::uint64_t offset = position - 1;
  // As read: the bytes that would lie past position 2^64 - 1 read as 0.
  const std::uint64_t last = ~std::uint64_t{0};
  const std::size_t reachable =
      count - 1 > last - offset ? static_cast<std::size_t>(last - offset + 1) : count;

  // The buffer is made at the first read of a channel: the report's is never made.
  if (entry.buffer.size() != kBufferSize) entry.buffer.resize(kBufferSize);
  if (entry.holds(offset, count) && offset - entry.bufferStart <= kBufferSize - count) {
    const auto into = static_cast<std::size_t>(offset - entry.bufferStart);
    // What lies behind the bytes read is 0, in the buffer as in every copy of it.
    const std::size_t end = into + count;
    if (end > entry.bufferFilled)
      std::fill(entry.buffer.begin() + static_cast<std::ptrdiff_t>(entry.bufferFilled),
                entry.buffer.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{0});
    return {entry.buffer.data() + into, count};
  }
  entry.bufferValid = false;
  std::size_t got = 0;
  if (auto fault = entry.file->readAt(offset, std::span(entry.buffer.data(), reachable), got))
    throw Failure(*fault, at(Operation::ReadBytes, number));
  if (got < count)
    std::fill(entry.buffer.begin() + static_cast<std::ptrdiff_t>(got),
              entry.buffer.begin() + static_cast<std::ptrdiff_t>(count), std::uint8_t{0});
  entry.bufferStart = offset;
  entry.bufferFilled = got;
  entry.bufferReachesEnd = got < reachable;
  entry.bufferValid = true;
  return {entry.buffer.data(), count};
}

void Files::read(int number, std::uint64_t position, std::span<std::uint8_t> out) {
  Channel& entry = channel(number, Operation::ReadBytes);
  if (position < 1) throw Failure(Fault::BadRecordNumber, at(Operation::ReadBytes, number));
  if (out.empty()) return;
  const std::uint64_t offset = position - 1;
  // No byte has a position past 2^64 - 1; a span that would reach there reads 0 bytes
  // for it, rather than wrapping round to the start of the file.
  const std::uint64_t last = ~std::uint64_t{0};
  if (out.size() - 1 > last - offset) {
    const auto reachable = static_cast<std::size_t>(last - offset + 1);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(reachable), out.end(), std::uint8_t{0});
    out = out.first(reachable);
  }

  if (entry.holds(offset, out.size())) {
    entry.copyHeld(offset, out);
    return;
  }
  if (out.size() >= kDirectRead) {
    std::size_t got = 0;
    if (auto fault = entry.file->readAt(offset, out, got))
      throw Failure(*fault, at(Operation::ReadBytes, number));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::uint8_t{0});
    return;
  }

  entry.buffer.resize(kBufferSize);
  entry.bufferValid = false;
  const std::uint64_t start = offset - offset % kBlock;
  std::size_t got = 0;
  if (auto fault = entry.file->readAt(start, entry.buffer, got))
    throw Failure(*fault, at(Operation::ReadBytes, number));
  entry.bufferStart = start;
  entry.bufferFilled = got;
  entry.bufferReachesEnd = got < kBufferSize;
  entry.bufferValid = true;
  entry.copyHeld(offset, out);
}

std::uint8_t Files::readByteAt(int number, std::uint64_t position) {
  std::uint8_t byte = 0;
  readBytesAt(number, position, std::span<std::uint8_t>(&byte, 1));
  return byte;
}

void Files::writeBytesAt(int number, std::uint64_t position, std::span<const std::uint8_t> bytes) {
  Channel& entry = channel(number, Operation::WriteBytes);
  if (position < 1) throw Failure(Fault::BadRecordNumber, at(Operation::WriteBytes, number));
  // The length before the write: a write cut short takes back the bytes it added, so the
  // file ends where it ended before (the report at a lump boundary). Bytes it replaced
  // inside the old length stay replaced.
  std::uint64_t before = 0;
  if (entry.length) {
    before = *entry.length;
  } else if (auto fault = entry.file->length(before)) {
    throw Failure(*fault, at(Operation::WriteBytes, number));
  }
  const std::uint64_t offset = position - 1;
  auto fault = entry.file->writeAt(offset, bytes);
  if (fault) (void)entry.file->setLength(before);
  // Every channel on the same file forgets what it read. After a whole write the new length
  // is known; after a failed one it is asked of the file again.
  std::optional<std::uint64_t> after;
  if (!fault) after = bytes.empty() ? before : std::max(before, offset + bytes.size());
  written(entry.identity, after);
  if (fault) throw Failure(*fault, at(Operation::WriteBytes, number));
}

namespace {

// The bytes a cut-short append wrote are taken back only while they are still the file's last
// bytes; anything else behind them belongs to another program and is left alone.
void takeBack(OpenFile& file, std::span<const std::uint8_t> written) {
  std::uint64_t end = 0;
  if (file.length(end) || end < written.size()) return;
  const std::uint64_t start = end - written.size();
  std::vector<std::uint8_t> tail(written.size());
  std::size_t got = 0;
  if (file.readAt(start, tail, got) || got != tail.size()) return;
  if (std::equal(tail.begin(), tail.end(), written.begin())) (void)file.setLength(start);
}

}  // namespace

void Files::appendBytes(int number, std::span<const std::uint8_t> bytes,
                        std::span<const std::size_t> pieceEnds) {
  Channel& entry = channel(number, Operation::WriteBytes);
  if (bytes.empty()) return;
  std::size_t done = 0;
  std::optional<Fault> fault = entry.file->append(bytes, done);
  if (!fault && done < bytes.size()) fault = Fault::DiskFull;
  if (fault && done > 0) {
    const std::size_t written = std::min(done, bytes.size());
    std::size_t kept = 0;
    for (std::size_t end : pieceEnds)
      if (end <= written) kept = end;
    if (kept < written) takeBack(*entry.file, bytes.subspan(kept, written - kept));
  }
  // Where the bytes went is the system's business: every channel on the file asks again.
  written(entry.identity, std::nullopt);
  if (fault) throw Failure(*fault, at(Operation::WriteBytes, number));
}

// Closing a free channel does nothing.
void Files::closeFile(int number) {
  if (openChannel(number) != nullptr) channels_[static_cast<std::size_t>(number)].reset();
}

void Files::closeAll() {
  for (auto& slot : channels_) slot.reset();
  highestOpened_ = 0;
}

bool Files::isOpen(int number) const { return openChannel(number) != nullptr; }

FileIdentity Files::identity(int number) const {
  const Channel* entry = openChannel(number);
  if (entry == nullptr) throw Failure(Fault::BadFileNameOrNumber, at(Operation::OpenFile, number));
  return entry->identity;
}

void Files::written(const FileIdentity& file, std::optional<std::uint64_t> length) {
  for (int other = kLowestChannel; other <= highestOpened_; ++other) {
    Channel* slot = openChannel(other);
    if (slot != nullptr && slot->identity == file) {
      slot->bufferValid = false;
      slot->length = length;
    }
  }
}

Files::Channel* Files::openChannel(int number) const {
  static_assert(kHighestChannel < std::tuple_size_v<decltype(channels_)>);
  if (number < kLowestChannel || number > kHighestChannel) return nullptr;
  return channels_[static_cast<std::size_t>(number)].get();
}

Files::Channel& Files::channel(int number, Operation operation) {
  Channel* entry = openChannel(number);
  if (entry == nullptr) throw Failure(Fault::BadFileNameOrNumber, at(operation, number));
  return *entry;
}

}  // namespace common
