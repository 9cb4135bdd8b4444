#include "census/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "common/text/strings.h"
#include "core/wad.h"
#include "platform/platform.h"

namespace census {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// libarchive is loaded at the first archive, not at the start of every run: loading it and the
// libraries behind it (libxml2, ICU and more) takes longer than walking a large WAD, and WAD
// runs and the dialogue never need it.
static_assert(ARCHIVE_VERSION_NUMBER / 1000000 == 3, "libarchive 3 has the soname 13");
#if defined(_WIN32)
constexpr const char* kArchiveLibrary = "libarchive-13.dll";
#else
constexpr const char* kArchiveLibrary = "libarchive.so.13";
#endif

// clang-format off
#define CENSUS_ZIP_FUNCTIONS(X)                                                           \
  X(archive_read_new) X(archive_read_free) X(archive_read_support_format_zip_streamable) \
  X(archive_read_set_read_callback) X(archive_read_set_skip_callback)                    \
  X(archive_read_set_callback_data) X(archive_read_open1) X(archive_read_next_header)    \
  X(archive_read_data) X(archive_error_string) X(archive_set_error)                      \
  X(archive_entry_pathname) X(archive_entry_filetype) X(archive_entry_is_encrypted)
// clang-format on

struct ZipLibrary {
#define CENSUS_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
  CENSUS_ZIP_FUNCTIONS(CENSUS_ZIP_MEMBER)
#undef CENSUS_ZIP_MEMBER
  std::unique_ptr<platform::SharedLibrary> library;
  std::string reason;  // why it could not be loaded; empty when it was
};

ZipLibrary loadZipLibrary() {
  ZipLibrary zip;
  zip.library = platform::loadSharedLibrary(kArchiveLibrary, zip.reason);
  if (!zip.library) return zip;
#define CENSUS_ZIP_SYMBOL(name)                                  \
  if (void* address = zip.library->symbol(#name)) {              \
    std::memcpy(&zip.name, &address, sizeof address);            \
  } else {                                                       \
    zip.reason = std::string(kArchiveLibrary) + " lacks " #name; \
  }
  CENSUS_ZIP_FUNCTIONS(CENSUS_ZIP_SYMBOL)
#undef CENSUS_ZIP_SYMBOL
  return zip;
}

const ZipLibrary& zipLibrary() {
  static const ZipLibrary zip = loadZipLibrary();
  return zip;
}

// A read-only view of a store's bytes.
class StoredMember final : public common::OpenFile {
 public:
  StoredMember(std::span<const std::uint8_t> memory, common::OpenFile* scratch,
               std::uint64_t length)
      : memory_(memory), scratch_(scratch), length_(length) {}

  std::optional<common::Fault> length(std::uint64_t& bytes) override {
    bytes = length_;
    return std::nullopt;
  }
  std::optional<common::Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) override {
    if (scratch_ != nullptr) return scratch_->readAt(offset, out, got);
    got = 0;
    if (offset >= memory_.size()) return std::nullopt;
    got = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), memory_.size() - offset));
    std::memcpy(out.data(), memory_.data() + offset, got);
    return std::nullopt;
  }
  std::optional<common::Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
    return common::Fault::PathFileAccess;
  }
  std::optional<common::Fault> setLength(std::uint64_t) override {
    return common::Fault::PathFileAccess;
  }
  common::FileIdentity identity() const override { return {}; }

 private:
  std::span<const std::uint8_t> memory_;
  common::OpenFile* scratch_;
  std::uint64_t length_;
};

// libarchive reads the archive through these, 64 KiB at a time.
struct ArchiveSource {
  common::OpenFile& file;
  std::uint64_t position = 0;
  std::uint64_t length = 0;
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(kBlockBytes);
};

la_ssize_t readBlock(struct archive* a, void* data, const void** buffer) {
  auto& source = *static_cast<ArchiveSource*>(data);
  std::size_t got = 0;
  if (source.file.readAt(source.position, source.block, got)) {
    zipLibrary().archive_set_error(a, EIO, "read error");
    return -1;
  }
  source.position += got;
  *buffer = source.block.data();
  return static_cast<la_ssize_t>(got);
}

la_int64_t skipBytes(struct archive*, void* data, la_int64_t request) {
  auto& source = *static_cast<ArchiveSource*>(data);
  if (request <= 0 || source.position >= source.length) return 0;
  const std::uint64_t step =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(request), source.length - source.position);
  source.position += step;
  return static_cast<la_int64_t>(step);
}

std::string errorText(struct archive* a) {
  const char* text = zipLibrary().archive_error_string(a);
  return text != nullptr ? text : "unknown error";
}

std::uint64_t littleEndian4(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint64_t>(bytes[3]) << 24;
}

// How far into a member any reading of it goes: a member that is no WAD is read no further
// than its first four bytes, a WAD no further than its header, its directory and the lumps
// the directory names (past the end of a file every byte reads as 0 and every entry is
// empty, so a file cut where they end reads the same).
class MemberReach {
 public:
  // Whether the first `length` bytes of the member, all there are in the file so far, hold
  // every byte that can be read.
  bool reached(common::OpenFile& member, std::uint64_t length) {
    if (!reach_) reach_ = find(member, length);
    return reach_ && length >= *reach_;
  }

 private:
  static constexpr std::uint64_t kHeaderBytes = 12;
  static constexpr std::size_t kEntryBytes = 16;

  std::optional<std::uint64_t> find(common::OpenFile& member, std::uint64_t length) {
    if (!directoryEnd_) {
      std::array<std::uint8_t, kHeaderBytes> header{};
      const auto have = static_cast<std::size_t>(std::min<std::uint64_t>(length, kHeaderBytes));
      if (length < core::kWadKindBytes || !readAll(member, 0, std::span(header).first(have)))
        return std::nullopt;
      const std::string_view kind(reinterpret_cast<const char*>(header.data()),
                                  core::kWadKindBytes);
      if (!core::isWadKind(kind)) return core::kWadKindBytes;
      if (length < kHeaderBytes) return std::nullopt;
      directoryOffset_ = littleEndian4(header.data() + 8);
      directoryEnd_ = directoryOffset_ + littleEndian4(header.data() + 4) * kEntryBytes;
    }
    if (length < *directoryEnd_) return std::nullopt;
    std::uint64_t end = std::max(kHeaderBytes, *directoryEnd_);
    std::vector<std::uint8_t> block(kBlockBytes / kEntryBytes * kEntryBytes);
    for (std::uint64_t at = directoryOffset_; at < *directoryEnd_;) {
      const auto part = std::span(block).first(
          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), *directoryEnd_ - at)));
      if (!readAll(member, at, part)) return std::nullopt;
      for (std::size_t entry = 0; entry < part.size(); entry += kEntryBytes)
        end = std::max(end, littleEndian4(&part[entry]) + littleEndian4(&part[entry + 4]));
      at += part.size();
    }
    return end;
  }

  static bool readAll(common::OpenFile& member, std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    return !member.readAt(offset, out, got) && got == out.size();
  }

  std::optional<std::uint64_t> directoryEnd_;
  std::uint64_t directoryOffset_ = 0;
  std::optional<std::uint64_t> reach_;
};

struct ArchiveCloser {
  void operator()(struct archive* a) const { zipLibrary().archive_read_free(a); }
};

}  // namespace

MemberStore::MemberStore(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}
MemberStore::~MemberStore() = default;

void MemberStore::clear() {
  memory_.clear();
  if (memory_.capacity() > memoryLimit_) memory_.shrink_to_fit();
  scratch_.reset();
  length_ = 0;
}

bool MemberStore::append(std::span<const std::uint8_t> bytes, std::string& reason) {
  if (!scratch_ && memory_.size() + bytes.size() > memoryLimit_) {
    scratch_ = platform::makeScratchFile(reason);
    if (!scratch_) return false;
    if (scratch_->writeAt(0, memory_)) {
      reason = "the temporary file could not be written";
      return false;
    }
    memory_.clear();
    memory_.shrink_to_fit();
  }
  if (scratch_) {
    if (scratch_->writeAt(length_, bytes)) {
      reason = "the temporary file could not be written";
      return false;
    }
  } else {
    memory_.insert(memory_.end(), bytes.begin(), bytes.end());
  }
  length_ += bytes.size();
  return true;
}

std::unique_ptr<common::OpenFile> MemberStore::open() const {
  return std::make_unique<StoredMember>(memory_, scratch_.get(), length_);
}

void readArchive(common::OpenFile& archive, MemberStore& store, ArchiveVisitor& visitor) {
  const ZipLibrary& zip = zipLibrary();
  if (!zip.reason.empty()) {
    visitor.problem({}, "zip archives cannot be read: " + zip.reason);
    return;
  }
  // Names flagged as UTF-8 are turned into the locale's encoding, which the C locale lacks;
  // other names come as their bytes, which the census reads as code page 437.
  const platform::Utf8ThreadText utf8Names;
  ArchiveSource source{archive};
  if (archive.length(source.length)) {
    visitor.problem({}, "read error");
    return;
  }
  std::unique_ptr<struct archive, ArchiveCloser> reader(zip.archive_read_new());
  // The streaming reader goes through the local headers in order and keeps no table of
  // them, so its memory stays the same however many members the archive holds.
  zip.archive_read_support_format_zip_streamable(reader.get());
  zip.archive_read_set_read_callback(reader.get(), readBlock);
  zip.archive_read_set_skip_callback(reader.get(), skipBytes);
  zip.archive_read_set_callback_data(reader.get(), &source);
  if (zip.archive_read_open1(reader.get()) != ARCHIVE_OK) {
    visitor.problem({}, "damaged archive: " + errorText(reader.get()));
    return;
  }

  std::vector<std::uint8_t> block(kBlockBytes);
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int status = zip.archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) return;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      visitor.problem({}, "damaged archive: " + errorText(reader.get()));
      return;
    }
    if (zip.archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* stored = zip.archive_entry_pathname(entry);
    if (stored == nullptr) {
      // A name flagged as UTF-8 that is none is not converted: whether it ends in .wad is
      // unknown, so the member is named as skipped rather than passed over unseen.
      visitor.problem(
          {}, "a member's name cannot be read, the member is skipped: " + errorText(reader.get()));
      continue;
    }
    const std::string name = stored;
    if (!common::endsWithNoCase(name, ".wad")) continue;
    if (zip.archive_entry_is_encrypted(entry)) {
      visitor.problem(name, "encrypted member");
      continue;
    }

    store.clear();
    std::string reason;
    bool kept = true;
    MemberReach reach;
    for (;;) {
      const la_ssize_t got = zip.archive_read_data(reader.get(), block.data(), block.size());
      if (got == 0) break;
      if (got < 0) {
        if (got == ARCHIVE_FATAL) {
          visitor.problem({}, "damaged archive: " + errorText(reader.get()));
          return;
        }
        reason = "damaged member: " + errorText(reader.get());
        kept = false;
        break;
      }
      if (!store.append(std::span(block.data(), static_cast<std::size_t>(got)), reason)) {
        kept = false;
        break;
      }
      // What no reading reaches is not inflated: however much of it there is, it costs
      // neither memory nor room on the disk.
      if (reach.reached(*store.open(), store.length())) break;
    }
    if (kept) {
      visitor.member(name, store.open());
    } else {
      visitor.problem(name, reason);
    }
    store.clear();
  }
}

}  // namespace census
