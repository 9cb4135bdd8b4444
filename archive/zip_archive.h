#pragma once
// A zip archive (a pk3 is one) read through its central directory: every member with its
// place in the file, so that members can be read one by one or on several threads at once,
// each through a file of its own that inflates no further than it is read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/file_system.h"

namespace archive {

// A member as the central directory lists it.
struct ZipMember {
  std::string name;        // UTF-8: as stored when flagged or valid so, else code page 437
  std::string storedName;  // the bytes of the directory, which the local header must repeat
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t headerOffset = 0;  // the local header, counted from the start of the file

  bool encrypted() const { return (flags & 0x0001) != 0; }
  bool folder() const { return !name.empty() && name.back() == '/'; }
  // Why the member is not read ("an encrypted member is not read", "a member compressed with
  // bzip2 (method 12) is not read"); empty for a stored or deflated member.
  std::string unreadable() const;
};

// The name of a compression method ("deflate64", "bzip2"), or "method N".
std::string zipMethodName(std::uint16_t method);

// Where the bytes of an opened member go as it is inflated: up to memoryBytes in memory,
// beyond that into a scratch file, in which runs of zero bytes are left as holes (skipped,
// not written), so the file takes room only for the member's other bytes.
struct MemberRoom {
  std::size_t memoryBytes = 1024 * 1024;
  // Makes the scratch file; nullptr with the reason when it cannot. Unset: the machine's
  // temporary folder (platform::makeScratchFile).
  std::function<std::unique_ptr<common::OpenFile>(std::string& reason)> makeScratch;
};

// One member, read-only, inflated on demand: a read inflates up to the end of what it asks
// for and no further. When a read reaches the member's end its size and CRC are checked;
// damage found on the way fails that read and every later one, and problem() says what it
// is. Reads may come from several threads.
class ZipMemberFile final : public common::OpenFile {
 public:
  ~ZipMemberFile() override;
  std::optional<common::Fault> length(std::uint64_t& bytes) override;
  std::optional<common::Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) override;
  std::optional<common::Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override;
  std::optional<common::Fault> setLength(std::uint64_t) override;
  common::FileIdentity identity() const override { return {}; }

  // What is wrong with the member ("damaged member: its CRC does not match"), or empty.
  std::string problem() const;
  // The bytes inflated so far, and those of them the scratch file holds as data.
  std::uint64_t inflated() const;
  std::uint64_t scratchBytesWritten() const;

 private:
  friend class ZipArchive;
  class Inflater;
  struct Store;
  ZipMemberFile(std::shared_ptr<common::OpenFile> archive, const ZipMember& member,
                std::uint64_t dataOffset, MemberRoom room);
  bool produce();  // inflates the next block; false with problem_ set when it cannot
  bool finish();   // at the member's end: its size and CRC

  mutable std::mutex mutex_;
  std::shared_ptr<common::OpenFile> archive_;
  std::uint64_t dataOffset_;
  std::uint64_t compressedSize_;
  std::uint64_t size_;
  std::uint32_t crc_;
  std::uint16_t method_;
  std::unique_ptr<Inflater> inflater_;
  std::unique_ptr<Store> store_;
  std::uint32_t runningCrc_ = 0;
  bool finished_ = false;
  std::string problem_;
};

class ZipArchive {
 public:
  // Reads the end record (ZIP64 too) and the central directory. A stub before the archive (a
  // self-extracting program) is found from the end record's offsets. On failure returns
  // nullptr and the reason ("damaged archive: ...").
  static std::unique_ptr<ZipArchive> open(std::shared_ptr<common::OpenFile> file,
                                          std::string& reason);

  // Every member in the directory's order, folders included.
  const std::vector<ZipMember>& members() const { return members_; }
  // The bytes before the archive proper.
  std::uint64_t stubBytes() const { return stub_; }

  // Opens a member after checking its local header against the directory; thread safe. On
  // failure returns nullptr and the reason (the member's unreadable() among them).
  std::unique_ptr<ZipMemberFile> openMember(const ZipMember& member, const MemberRoom& room,
                                            std::string& reason) const;

 private:
  ZipArchive() = default;
  std::shared_ptr<common::OpenFile> file_;
  std::vector<ZipMember> members_;
  std::uint64_t stub_ = 0;
  std::uint64_t directoryStart_ = 0;  // member data lies before it
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace archive
