#include "common/files/file_system.h"

namespace common {

namespace {

class MissingFile final : public OpenFile {
 public:
  std::optional<Fault> length(std::uint64_t& bytes) override {
    bytes = 0;
    return std::nullopt;
  }
  std::optional<Fault> readAt(std::uint64_t, std::span<std::uint8_t>, std::size_t& got) override {
    got = 0;
    return std::nullopt;
  }
  // It is only ever opened for reading, and a read-only file refuses writes.
  std::optional<Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
    return Fault::PathFileAccess;
  }
  std::optional<Fault> setLength(std::uint64_t) override { return Fault::PathFileAccess; }
  FileIdentity identity() const override { return {}; }
};

}  // namespace

std::unique_ptr<OpenFile> makeMissingFile() { return std::make_unique<MissingFile>(); }

}  // namespace common
