/*
 * Lets a test count, change or fail single operations of an open file while the others still work.
 * Arguments, out parameters and returned faults pass through unchanged. An override can call the
 * base method to reach the wrapped file, which is private here.
 */
#pragma once
// An open file that hands every operation to the file under it; tests override the ones
// they watch.

#include <memory>
#include <utility>

#include "common/files/file_system.h"

namespace testsupport {

class ForwardingFile : public common::OpenFile {
 public:
  // Takes ownership of the wrapped file, which must not be null, since each method calls through
  // it without a check.
  explicit ForwardingFile(std::unique_ptr<common::OpenFile> inner) : inner_(std::move(inner)) {}
  std::optional<common::Fault> length(std::uint64_t& bytes) override {
    return inner_->length(bytes);
  }
  std::optional<common::Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) override {
    return inner_->readAt(offset, out, got);
  }
  std::optional<common::Fault> writeAt(std::uint64_t offset,
                                       std::span<const std::uint8_t> bytes) override {
    return inner_->writeAt(offset, bytes);
  }
  std::optional<common::Fault> setLength(std::uint64_t bytes) override {
    return inner_->setLength(bytes);
  }
  std::optional<common::Fault> append(std::span<const std::uint8_t> bytes,
                                      std::size_t& done) override {
    return inner_->append(bytes, done);
  }
  common::FileIdentity identity() const override { return inner_->identity(); }

 private:
  std::unique_ptr<common::OpenFile> inner_;
};

}  // namespace testsupport
