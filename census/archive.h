#pragma once
// The WAD members of a zip archive, each inflated into a store of bounded memory and handed
// on as a file of its own.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/file_system.h"

namespace census {

// The bytes of one member: in memory up to the limit, beyond it in a scratch file, so memory
// does not grow with the member's size.
class MemberStore {
 public:
  explicit MemberStore(std::size_t memoryLimit);
  ~MemberStore();
  MemberStore(const MemberStore&) = delete;
  MemberStore& operator=(const MemberStore&) = delete;

  void clear();
  // False, with the reason, when the bytes could not be kept.
  bool append(std::span<const std::uint8_t> bytes, std::string& reason);
  // What was appended since the last clear, as a file; valid until the next clear or append.
  std::unique_ptr<common::OpenFile> open() const;

  bool spilled() const { return scratch_ != nullptr; }
  std::uint64_t length() const { return length_; }

 private:
  std::size_t memoryLimit_;
  std::vector<std::uint8_t> memory_;
  std::unique_ptr<common::OpenFile> scratch_;
  std::uint64_t length_ = 0;
};

class ArchiveVisitor {
 public:
  virtual ~ArchiveVisitor() = default;
  // A member whose name ends in ".wad" without regard to case, in the archive's order. The
  // name is as stored in the archive.
  virtual void member(std::string_view name, std::unique_ptr<common::OpenFile> file) = 0;
  // A member that could not be read (the name is given), or with the name empty a member
  // whose name cannot be read or a damaged archive; the archive ends after the latter.
  virtual void problem(std::string_view name, std::string_view reason) = 0;
};

// Reads the zip archive in the file from start to end, in blocks.
void readArchive(common::OpenFile& archive, MemberStore& store, ArchiveVisitor& visitor);

}  // namespace census
