/*
 * Carries out whole reads and writes through bounded calls that the derived class supplies,
 * looping until the span is done, a fault comes or a call moves nothing. The first length() uses
 * up lengthAtOpen_; a write, append or setLength drops it before anything else, even when it then
 * fails.
 */
#include "common/files/disk_file.h"

#include <algorithm>
#include <utility>

namespace common {

std::optional<Fault> DiskFile::length(std::uint64_t& bytes) {
  if (lengthAtOpen_) {
    bytes = *std::exchange(lengthAtOpen_, std::nullopt);
    return std::nullopt;
  }
  return lengthNow(bytes);
}

std::optional<Fault> DiskFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) {
  got = 0;
  if (offset >= kMaxOffset) return std::nullopt;  // past the end of any file
  // Near the limit the read is shortened: at kMaxOffset - 10, a 64-byte span asks for 10 bytes.
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), kMaxOffset - offset));
  while (got < wanted) {
    std::size_t n = 0;
    const auto piece = out.subspan(got, std::min(wanted - got, kMaxTransfer));
    if (auto fault = readSome(offset + got, piece, n)) return fault;
    if (n == 0) break;  // the end of the file
    got += n;
  }
  return std::nullopt;
}

std::optional<Fault> DiskFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  lengthAtOpen_.reset();
  if (bytes.empty()) return std::nullopt;
  // The offset is tested first so that kMaxOffset - offset cannot wrap around and let an oversized
  // write through.
  if (offset >= kMaxOffset || bytes.size() > kMaxOffset - offset) return Fault::DiskFull;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t n = 0;
    const auto piece = bytes.subspan(done, std::min(bytes.size() - done, kMaxTransfer));
    if (auto fault = writeSome(offset + done, piece, n)) return fault;
    if (n == 0) return Fault::DiskFull;
    done += n;
  }
  return std::nullopt;
}

std::optional<Fault> DiskFile::append(std::span<const std::uint8_t> bytes, std::size_t& done) {
  lengthAtOpen_.reset();
  done = 0;
  if (bytes.empty()) return std::nullopt;
  if (auto fault = appendSome(bytes.first(std::min(bytes.size(), kMaxTransfer)), done))
    return fault;
  // A span above kMaxTransfer ends here too: its first piece may be written, done tells how much
  // was, and the result is DiskFull.
  return done < bytes.size() ? std::optional<Fault>(Fault::DiskFull) : std::nullopt;
}

std::optional<Fault> DiskFile::setLength(std::uint64_t bytes) {
  lengthAtOpen_.reset();
  if (bytes > kMaxOffset) return Fault::DiskFull;
  return cutOrGrow(bytes);
}

}  // namespace common
