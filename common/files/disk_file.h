#pragma once
// What an open file of a real disk does the same on every system: the first length asked for
// is the one the open saw, reads and writes go in pieces that one system call takes, and no
// position goes past the largest signed 64-bit offset. Each system's file supplies the calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/files/file_system.h"

namespace common {

class DiskFile : public OpenFile {
 public:
  // The largest offset a file can have (a signed 64-bit value on every system).
  static constexpr std::uint64_t kMaxOffset = 0x7FFF'FFFF'FFFF'FFFFu;
  // One call moves at most this much, so a huge span never asks for more than a system
  // takes in one go (Windows counts in 32 bits).
  static constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

  DiskFile(FileIdentity identity, std::uint64_t lengthAtOpen)
      : identity_(identity), lengthAtOpen_(lengthAtOpen) {}

  // The first length asked for, straight after the open as the programs ask it, is the one
  // the open saw; every later one is the file's length at that moment.
  std::optional<Fault> length(std::uint64_t& bytes) final;
  std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::size_t& got) final;
  std::optional<Fault> writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) final;
  std::optional<Fault> setLength(std::uint64_t bytes) final;
  // One system call, never continued: a lump's output is far below kMaxTransfer, and a
  // second call could land behind another program's text.
  std::optional<Fault> append(std::span<const std::uint8_t> bytes, std::size_t& done) final;
  FileIdentity identity() const final { return identity_; }

 protected:
  // One system call each, with offsets and sizes already within bounds. readSome gives 0
  // bytes at the end of the file; a writeSome that writes nothing counts as a full disk.
  virtual std::optional<Fault> lengthNow(std::uint64_t& bytes) = 0;
  virtual std::optional<Fault> readSome(std::uint64_t offset, std::span<std::uint8_t> out,
                                        std::size_t& got) = 0;
  virtual std::optional<Fault> writeSome(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                         std::size_t& done) = 0;
  virtual std::optional<Fault> cutOrGrow(std::uint64_t bytes) = 0;
  // One write at the end the file has at that moment; on a file not opened for appending,
  // "Path/File access error".
  virtual std::optional<Fault> appendSome(std::span<const std::uint8_t> bytes,
                                          std::size_t& done) = 0;

 private:
  FileIdentity identity_;
  std::optional<std::uint64_t> lengthAtOpen_;
};

}  // namespace common
