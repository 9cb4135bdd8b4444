/*
 * Serves a byte vector held in memory as a read-only OpenFile; writes and length changes fail with
 * PathFileAccess.
 */
#include "testing/bytes_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace common {

namespace {

class BytesFile final : public OpenFile {
 public:
  explicit BytesFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<Fault> length(std::uint64_t& bytes) override {
    bytes = bytes_.size();
    return std::nullopt;
  }
  std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::size_t& got) override {
    got = 0;
    // An offset at or past the end is no fault: got stays 0, and the subtraction below cannot
    // wrap.
    if (offset >= bytes_.size()) return std::nullopt;
    // A read across the end is cut short: with 10 bytes held, offset 8 and room for 4, got is 2.
    got = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - offset));
    std::memcpy(out.data(), bytes_.data() + offset, got);
    return std::nullopt;
  }
  std::optional<Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
    return Fault::PathFileAccess;
  }
  std::optional<Fault> setLength(std::uint64_t) override { return Fault::PathFileAccess; }
  // The same default value for every instance, so identity cannot tell two of them apart.
  FileIdentity identity() const override { return {}; }

 private:
  const std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::shared_ptr<OpenFile> makeBytesFile(std::vector<std::uint8_t> bytes) {
  return std::make_shared<BytesFile>(std::move(bytes));
}

}  // namespace common
