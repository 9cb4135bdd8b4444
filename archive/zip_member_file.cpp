// A member inflated on demand into memory or a sparse scratch file.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "archive/zip_archive.h"
#include "archive/zip_format.h"
#include "platform/platform.h"

namespace archive {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
// Runs of zero bytes are left out of the scratch file a page at a time, a page being what file
// systems keep or leave out.
constexpr std::size_t kPageBytes = 4096;
constexpr std::array<std::uint8_t, kPageBytes> kZeroPage{};

bool readExactly(common::OpenFile& file, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  return !file.readAt(offset, out, got) && got == out.size();
}

// The buffers of members done with, kept for the next members: a census opens thousands of
// members one after another, and memory handed back to the system and asked for again costs a
// page fault for every page of it. One pool serves every thread, behind a lock: a pool of each
// thread's own would be destroyed at the thread's end, which the MinGW-w64 runtime does after
// it has freed the thread's storage.
class SpareBuffers {
 public:
  std::vector<std::uint8_t> take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<std::uint8_t> bytes = std::move(spare_.back());
    spare_.pop_back();
    keptBytes_ -= bytes.capacity();
    bytes.clear();
    return bytes;
  }
  void give(std::vector<std::uint8_t>& bytes) {
    if (bytes.capacity() == 0 || bytes.capacity() > kLargest) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() == kKept || keptBytes_ + bytes.capacity() > kKeptBytes) return;
    keptBytes_ += bytes.capacity();
    spare_.push_back(std::move(bytes));
  }

 private:
  static constexpr std::size_t kKept = 64;                     // a member's three, per worker
  static constexpr std::size_t kLargest = 4 * 1024 * 1024;     // a worker's memory share at most
  static constexpr std::size_t kKeptBytes = 32 * 1024 * 1024;  // all of them together
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> spare_;
  std::size_t keptBytes_ = 0;
};

SpareBuffers spares;

}  // namespace

class ZipMemberFile::Inflater {
 public:
  explicit Inflater(bool deflated) : deflated_(deflated) {
    if (deflated_) ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~Inflater() {
    if (deflated_ && ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool deflated_;
  bool ready_ = true;
  bool ended_ = false;  // the deflate stream said it ends
  std::uint64_t consumed_ = 0;
  z_stream stream_{};
  std::vector<std::uint8_t> input_ = spares.take();
  std::vector<std::uint8_t> output_ = spares.take();
};

struct ZipMemberFile::Store {
  std::size_t memoryLimit = 0;
  std::function<std::unique_ptr<common::OpenFile>(std::string&)> makeScratch;
  std::vector<std::uint8_t> memory = spares.take();
  std::unique_ptr<common::OpenFile> scratch;
  std::uint64_t length = 0;
  std::uint64_t written = 0;

  bool append(std::span<const std::uint8_t> bytes, std::string& reason) {
    if (!scratch && bytes.size() <= memoryLimit - std::min(memoryLimit, memory.size())) {
      memory.insert(memory.end(), bytes.begin(), bytes.end());
      length += bytes.size();
      return true;
    }
    if (!scratch) {
      scratch = makeScratch ? makeScratch(reason) : platform::makeScratchFile(reason);
      if (!scratch) return false;
      const bool kept = writeSparse(0, memory, reason);
      memory.clear();
      memory.shrink_to_fit();
      if (!kept) return false;
    }
    if (!writeSparse(length, bytes, reason)) return false;
    length += bytes.size();
    return true;
  }

  // The bytes at an offset below the length: a scratch file shorter than the length ends in
  // a run of zeros that was never written.
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!scratch) {
      std::memcpy(out.data(), memory.data() + offset, out.size());
      return true;
    }
    std::size_t got = 0;
    if (scratch->readAt(offset, out, got)) return false;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::uint8_t{0});
    return true;
  }

 private:
  // Writes the pages, and the parts of pages at either end, that are not all zeros: what is
  // skipped reads as zeros, and a page nothing is written to is a hole.
  bool writeSparse(std::uint64_t at, std::span<const std::uint8_t> bytes, std::string& reason) {
    std::size_t runStart = 0;
    std::size_t done = 0;
    const auto flush = [&](std::size_t end) {
      if (end == runStart) return true;
      if (scratch->writeAt(at + runStart, bytes.subspan(runStart, end - runStart))) {
        reason = "the temporary file could not be written";
        return false;
      }
      written += end - runStart;
      return true;
    };
    while (done < bytes.size()) {
      const std::size_t toBoundary =
          kPageBytes - static_cast<std::size_t>((at + done) % kPageBytes);
      const std::size_t step = std::min(toBoundary, bytes.size() - done);
      if (std::memcmp(bytes.data() + done, kZeroPage.data(), step) == 0) {
        if (!flush(done)) return false;
        runStart = done + step;
      }
      done += step;
    }
    return flush(done);
  }
};

ZipMemberFile::ZipMemberFile(std::shared_ptr<common::OpenFile> archive, const ZipMember& member,
                             std::uint64_t dataOffset, MemberRoom room)
    : archive_(std::move(archive)),
      dataOffset_(dataOffset),
      compressedSize_(member.compressedSize),
      size_(member.size),
      crc_(member.crc),
      method_(member.method),
      inflater_(std::make_unique<Inflater>(member.method == zip::kDeflated)),
      store_(std::make_unique<Store>()) {
  inflater_->output_.resize(kBlockBytes);
  store_->memoryLimit = room.memoryBytes;
  // All of it at once when it fits, rather than growing by doubling.
  store_->memory.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(size_, room.memoryBytes)));
  store_->makeScratch = std::move(room.makeScratch);
  if (!inflater_->ready_) problem_ = "out of memory";
}

ZipMemberFile::~ZipMemberFile() {
  spares.give(inflater_->input_);
  spares.give(inflater_->output_);
  spares.give(store_->memory);
}

std::optional<common::Fault> ZipMemberFile::length(std::uint64_t& bytes) {
  bytes = size_;
  return std::nullopt;
}

std::optional<common::Fault> ZipMemberFile::readAt(std::uint64_t offset,
                                                   std::span<std::uint8_t> out, std::size_t& got) {
  std::lock_guard lock(mutex_);
  got = 0;
  if (offset >= size_) return std::nullopt;  // nothing there, nothing to inflate
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
  const std::uint64_t start = offset;
  const std::uint64_t end = start + count;
  while (problem_.empty() && store_->length < end)
    if (!produce()) break;
  if (problem_.empty() && end == size_ && !finished_) finish();
  if (!problem_.empty()) return common::Fault::PathFileAccess;
  if (count > 0 && !store_->read(start, out.first(count))) {
    problem_ = "the temporary file could not be read";
    return common::Fault::PathFileAccess;
  }
  got = count;
  return std::nullopt;
}

std::optional<common::Fault> ZipMemberFile::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
  return common::Fault::PathFileAccess;
}

std::optional<common::Fault> ZipMemberFile::setLength(std::uint64_t) {
  return common::Fault::PathFileAccess;
}

std::string ZipMemberFile::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::uint64_t ZipMemberFile::inflated() const {
  std::lock_guard lock(mutex_);
  return store_->length;
}

std::uint64_t ZipMemberFile::scratchBytesWritten() const {
  std::lock_guard lock(mutex_);
  return store_->written;
}

bool ZipMemberFile::produce() {
  Inflater& in = *inflater_;
  std::span<std::uint8_t> made;
  if (!in.deflated_) {
    made = std::span(in.output_)
               .first(static_cast<std::size_t>(
                   std::min<std::uint64_t>(kBlockBytes, size_ - store_->length)));
    if (made.empty()) {
      problem_ = "damaged member: it inflates to more than its stated size";
      return false;
    }
    if (!readExactly(*archive_, dataOffset_ + store_->length, made)) {
      problem_ = "read error";
      return false;
    }
  } else {
    z_stream& stream = in.stream_;
    if (stream.avail_in == 0 && in.consumed_ < compressedSize_) {
      const auto part = static_cast<std::size_t>(
          std::min<std::uint64_t>(kBlockBytes, compressedSize_ - in.consumed_));
      in.input_.resize(part);
      if (!readExactly(*archive_, dataOffset_ + in.consumed_, in.input_)) {
        problem_ = "read error";
        return false;
      }
      in.consumed_ += part;
      stream.next_in = in.input_.data();
      stream.avail_in = static_cast<uInt>(part);
    }
    const uInt inputBefore = stream.avail_in;
    stream.next_out = in.output_.data();
    stream.avail_out = static_cast<uInt>(in.output_.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    made = std::span(in.output_).first(in.output_.size() - stream.avail_out);
    if (status == Z_STREAM_END) {
      in.ended_ = true;
    } else if (status == Z_MEM_ERROR) {
      problem_ = "out of memory";
      return false;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      problem_ = "damaged member: its deflate data is broken";
      return false;
    } else if (made.empty() && stream.avail_in == inputBefore &&
               (stream.avail_in > 0 || in.consumed_ == compressedSize_)) {
      problem_ = "damaged member: its deflate data ends early";
      return false;
    }
    if (made.size() > size_ - store_->length) {
      problem_ = "damaged member: it inflates to more than its stated size";
      return false;
    }
    if (in.ended_ && made.size() < size_ - store_->length) {
      problem_ = "damaged member: it inflates to fewer bytes than its stated size";
      return false;
    }
  }
  runningCrc_ =
      static_cast<std::uint32_t>(crc32(runningCrc_, made.data(), static_cast<uInt>(made.size())));
  std::string reason;
  if (!store_->append(made, reason)) {
    problem_ = reason;
    return false;
  }
  return true;
}

bool ZipMemberFile::finish() {
  // A deflate stream that goes on past the stated size is damage too.
  while (inflater_->deflated_ && !inflater_->ended_)
    if (!produce()) return false;
  finished_ = true;
  if (runningCrc_ != crc_) {
    problem_ = "damaged member: its CRC does not match";
    return false;
  }
  return true;
}

}  // namespace archive
