#pragma once
// The platform seam of the file system, with DOS-like names: "\" and "/" both separate
// folders, a name without an exact match takes the one entry of its folder that matches
// it without regard to letter case, and a missing file whose folder exists opens as an
// empty file: for reading nothing is created, for writing it is created empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "common/files/dos_names.h"
#include "common/program/failure.h"

namespace common {

// Append: read anywhere, written only at the end, where other programs may be adding to the
// same file at the same time (the report).
enum class Access { ReadOnly, ReadWrite, Append };

// Tells whether two open files are the same file (the same device and inode on disk).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual std::optional<Fault> length(std::uint64_t& bytes) = 0;
  // Reads at a 0-based offset; reads fewer bytes only at the end of the file.
  virtual std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) = 0;
  // Writes all bytes at a 0-based offset, growing the file; a short write is DiskFull.
  virtual std::optional<Fault> writeAt(std::uint64_t offset,
                                       std::span<const std::uint8_t> bytes) = 0;
  // Cuts the file to a length, or grows it with 0 bytes; not on a read-only file.
  virtual std::optional<Fault> setLength(std::uint64_t bytes) = 0;
  // Adds the bytes with one write, which the system places at the end the file has at that
  // moment, behind whatever another program appended just before. `done` tells how many went
  // in; fewer than all is a full disk, and the rest is never written after them. Only a
  // file opened for appending takes it.
  virtual std::optional<Fault> append(std::span<const std::uint8_t> bytes, std::size_t& done) {
    (void)bytes;
    done = 0;
    return Fault::PathFileAccess;
  }
  virtual FileIdentity identity() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a name as typed; on failure returns nullptr and sets the fault.
  virtual std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) = 0;
};

// What a read-only open of a missing file gives: a file of length 0 that exists nowhere,
// so that reading a misspelled name leaves nothing behind.
std::unique_ptr<OpenFile> makeMissingFile();

// The machine's own file system is each system's: platform::makeDiskFileSystem.

}  // namespace common
