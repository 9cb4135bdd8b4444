/*
 * Turns a file into a list of zip members and opens them one at a time. open() works from the
 * back: readEndRecord() finds the end record and any ZIP64 one, their values place the central
 * directory, and a DirectoryCursor walks it while readExtras() and nameOf() complete each member.
 * openMember() later checks a member's local header against that list and passes the shared file
 * and the data offset to a ZipMemberFile, which inflates. Failures come back as nullptr with a
 * reason. Offsets are compared before they are subtracted or added, because unsigned values from a
 * damaged file would wrap.
 */
#include "archive/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "archive/content_kind.h"
#include "archive/zip_format.h"
#include "common/text/cp437.h"

namespace archive {

namespace {

using namespace zip;

constexpr std::size_t kBlockBytes = 64 * 1024;
// All ones in a header field means that the real value is in a ZIP64 record or field; k16 plays
// the same part for disk numbers.
constexpr std::uint32_t k32 = 0xFFFFFFFF;
constexpr std::uint16_t k16 = 0xFFFF;

// Reads exactly out.size() bytes; false when the file is shorter or cannot be read.
bool readExactly(common::OpenFile& file, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  return !file.readAt(offset, out, got) && got == out.size();
}

// The central directory read front to back in blocks, however large it is.
class DirectoryCursor {
 public:
  DirectoryCursor(common::OpenFile& file, std::uint64_t start, std::uint64_t end)
      : file_(file), position_(start), end_(end) {}

  // Adds what is still in the file to what is unread in the block. For a directory from 1000 to
  // 101000, taking 46 bytes loads 65536, so left() is 34464 + 65490 = 99954.
  std::uint64_t left() const { return end_ - position_ + (block_.size() - used_); }

  // The next bytes of the directory; false when it ends first or cannot be read.
  bool take(std::span<std::uint8_t> out) {
    // Checked before anything is copied, so the loop below finds bytes in the file whenever the
    // block runs out and each pass moves on.
    if (out.size() > left()) return false;
    std::size_t done = 0;
    while (done < out.size()) {
      if (used_ == block_.size()) {
        const auto part =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, end_ - position_));
        block_.resize(part);
        // After a failed read block_ and used_ no longer agree with position_, so the cursor must
        // be dropped; open() gives up at the first false.
        if (!readExactly(file_, position_, block_)) return false;
        position_ += part;
        used_ = 0;
      }
      // A header or name may straddle two blocks and is then copied in pieces.
      const std::size_t step = std::min(out.size() - done, block_.size() - used_);
      std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(used_), step,
                  out.begin() + static_cast<std::ptrdiff_t>(done));
      used_ += step;
      done += step;
    }
    return true;
  }

 private:
  common::OpenFile& file_;
  std::uint64_t position_;
  std::uint64_t end_;
  std::vector<std::uint8_t> block_;
  std::size_t used_ = 0;
};

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The name as UTF-8: valid UTF-8 (whether flagged so or not, as most writers leave it) as it
// is; anything else, a name flagged as UTF-8 that is none included, as code page 437, so no
// byte is lost. An Info-ZIP Unicode path field that belongs to these very bytes comes first.
std::string nameOf(const std::string& stored, const std::optional<std::string>& unicodePath) {
  if (unicodePath) return *unicodePath;
  if (isValidUtf8(stored)) return stored;
  return common::cp437ToUtf8(stored);
}

struct Extras {
  std::optional<std::string> unicodePath;
  bool zip64Short = false;  // a ZIP64 field too short for the values it must hold
};

// The extra fields of a directory header: the ZIP64 values that stand in for the 32-bit ones
// set to all ones, and the Unicode path.
Extras readExtras(std::span<const std::uint8_t> extra, const std::string& stored, ZipMember& member,
                  std::uint32_t& disk) {
  Extras found;
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = le16(extra, at);
    const std::size_t length = le16(extra, at + 2);
    // A length that runs past the end stops the walk without an error; fields found before it
    // still count.
    if (length > extra.size() - at - 4) break;
    const auto field = extra.subspan(at + 4, length);
    at += 4 + length;
    if (id == kZip64Extra) {
      // The ZIP64 field carries no tags: its values come in a fixed order, and one is present only
      // if its short counterpart is all ones. The order of the calls below is therefore part of
      // the format. With only compressedSize and headerOffset at 0xFFFFFFFF, they are read from
      // bytes 0 and 8 of the field.
      std::size_t in = 0;
      const auto next = [&](std::uint64_t& value, std::size_t bytes) {
        if (in + bytes > field.size()) {
          found.zip64Short = true;
          return;
        }
        value = bytes == 8 ? le64(field, in) : le32(field, in);
        in += bytes;
      };
      if (member.size == k32) next(member.size, 8);
      if (member.compressedSize == k32) next(member.compressedSize, 8);
      if (member.headerOffset == k32) next(member.headerOffset, 8);
      // The disk number is the last value and 4 bytes wide. If it is cut off, disk becomes 0 here,
      // and it is zip64Short that makes open() refuse the archive.
      if (disk == k16) {
        std::uint64_t wide = 0;
        next(wide, 4);
        disk = static_cast<std::uint32_t>(wide);
      }
    } else if (id == kUnicodePathExtra && field.size() >= 5 && field[0] == 1) {
      const auto bytes = bytesOf(stored);
      // The field holds a version byte, the CRC of the stored name and then the UTF-8 text. A tool
      // that renames a member but leaves this field behind makes the CRC differ, and the outdated
      // text is ignored.
      const auto sum =
          static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
      const std::string text(reinterpret_cast<const char*>(field.data() + 5), field.size() - 5);
      if (le32(field, 1) == sum && isValidUtf8(text)) found.unicodePath = text;
    }
  }
  return found;
}

struct EndRecord {
  std::uint64_t at = 0;  // the offset of the record that ends the directory
  std::uint64_t entries = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryOffset = 0;
  bool zip64 = false;
  bool split = false;
};

std::optional<EndRecord> readEndRecord(common::OpenFile& file, std::uint64_t length,
                                       std::string& reason) {
  const std::uint64_t tailBytes = std::min<std::uint64_t>(length, kTailBytes);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailBytes));
  if (!readExactly(file, length - tailBytes, tail)) {
    reason = "read error";
    return std::nullopt;
  }
  const std::optional<std::size_t> found = findEndRecord(tail);
  if (!found) {
    reason = "damaged archive: it has no end record";
    return std::nullopt;
  }
  const auto record = std::span<const std::uint8_t>(tail).subspan(*found, kEndRecordBytes);
  EndRecord end;
  // From an offset in the tail to one in the file: in a file of 100000 bytes the tail starts at
  // 34443, so a record found at 65535 lies at 99978.
  end.at = length - tailBytes + *found;
  const std::uint16_t disk = le16(record, 4);
  const std::uint16_t directoryDisk = le16(record, 6);
  const std::uint16_t diskEntries = le16(record, 8);
  end.entries = le16(record, 10);
  end.directorySize = le32(record, 12);
  end.directoryOffset = le32(record, 16);
  // Disk numbers are 0 in an archive of one file. All ones is let through, as the ZIP64 record
  // then has the number and is tested further down.
  end.split = (disk != 0 && disk != k16) || (directoryDisk != 0 && directoryDisk != k16) ||
              diskEntries != end.entries;

  // A ZIP64 locator right before the end record points at the ZIP64 end record, which holds
  // the wide values. It lies right before the locator unless it carries extensible data, in
  // which case the locator's offset (counted without a stub) is the one to go by.
  if (end.at < kZip64EndLocatorBytes) return end;
  std::array<std::uint8_t, kZip64EndLocatorBytes> locator{};
  const std::uint64_t locatorAt = end.at - kZip64EndLocatorBytes;
  if (!readExactly(file, locatorAt, locator) || le32(locator, 0) != kZip64EndLocator) return end;
  std::array<std::uint8_t, kZip64EndRecordBytes> wide{};
  // Leaves the record in wide as a side effect, which the reads after the search rely on. Its
  // subtraction wraps when locatorAt is below 56, so both callers test that first.
  const auto isWideEnd = [&](std::uint64_t at) {
    return at <= locatorAt - kZip64EndRecordBytes && readExactly(file, at, wide) &&
           le32(wide, 0) == kZip64EndRecord;
  };
  // With the end record at 1000 the locator is at 980 and this gives 924. A wrapped result is
  // never used, thanks to the test on the next line.
  std::uint64_t wideAt = locatorAt - kZip64EndRecordBytes;
  if (locatorAt < kZip64EndRecordBytes || !isWideEnd(wideAt)) {
    wideAt = le64(locator, 8);
    if (locatorAt < kZip64EndRecordBytes || !isWideEnd(wideAt)) {
      reason = "damaged archive: its ZIP64 end record is missing";
      return std::nullopt;
    }
  }
  end.zip64 = true;
  // The directory ends at the ZIP64 record, not at the short one, and open() counts back from here
  // to find its start.
  end.at = wideAt;
  end.split = end.split || le32(locator, 4) != 0 || le32(locator, 16) > 1 || le32(wide, 16) != 0 ||
              le32(wide, 20) != 0 || le64(wide, 24) != le64(wide, 32);
  end.entries = le64(wide, 32);
  end.directorySize = le64(wide, 40);
  end.directoryOffset = le64(wide, 48);
  return end;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The lead byte sets the length, and in a few cases narrows the range of the second byte;
    // later bytes are always 80 to BF. E0 80 80 fails because 80 is below A0, and ED A0 80, the
    // surrogate U+D800, because A0 is above 9F.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      // A continuation byte without a lead, C0 and C1 (overlong by nature), or F5 and above.
      return false;
    }
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<std::uint8_t>(text[at + i]);
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return false;
    }
    at += length;
  }
  return true;
}

std::string zipMethodName(std::uint16_t method) {
  switch (method) {
    case 0:
      return "stored";
    case 1:
      return "shrink";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduce";
    case 6:
      return "implode";
    case 8:
      return "deflate";
    case 9:
      return "deflate64";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "zstd";
    case 95:
      return "xz";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES";
    // unreadable() recognises this "method " prefix to avoid giving the number twice, so the two
    // must change together.
    default:
      return "method " + std::to_string(method);
  }
}

std::string ZipMember::unreadable() const {
  if (encrypted() || method == 99) return "an encrypted member is not read";
  if (method == kStored || method == kDeflated) return {};
  const std::string methodName = zipMethodName(method);
  if (methodName.starts_with("method "))
    return "a member compressed with " + methodName + " is not read";
  return "a member compressed with " + methodName + " (method " + std::to_string(method) +
         ") is not read";
}

std::unique_ptr<ZipArchive> ZipArchive::open(std::shared_ptr<common::OpenFile> file,
                                             std::string& reason) {
  std::uint64_t length = 0;
  if (file->length(length)) {
    reason = "read error";
    return nullptr;
  }
  const std::optional<EndRecord> end = readEndRecord(*file, length, reason);
  if (!end) return nullptr;
  if (end->split) {
    reason = "archives split over several files are not read";
    return nullptr;
  }
  // The directory ends where the end record starts; where its offset says it starts shows
  // how many bytes stand before the archive.
  if (end->directorySize > end->at || end->directoryOffset > end->at - end->directorySize) {
    reason = "damaged archive: its central directory lies outside the file";
    return nullptr;
  }
  std::unique_ptr<ZipArchive> archive(new ZipArchive);
  // With the end at 5000, a directory of 300 bytes and a stated offset of 4200, the directory
  // starts at 4700 and the stub is 500 bytes.
  archive->directoryStart_ = end->at - end->directorySize;
  archive->stub_ = archive->directoryStart_ - end->directoryOffset;

  DirectoryCursor cursor(*file, archive->directoryStart_, end->at);
  std::array<std::uint8_t, kDirectoryHeaderBytes> header{};
  std::vector<std::uint8_t> extra;
  std::vector<std::uint8_t> skipped;
  std::uint64_t count = 0;
  // The walk goes by the directory's size in bytes; the stated member count is only compared
  // afterwards.
  while (cursor.left() > 0) {
    if (!cursor.take(header) || le32(header, 0) != kDirectoryHeader) {
      reason =
          "damaged archive: its central directory is broken at member " + std::to_string(count + 1);
      return nullptr;
    }
    ZipMember member;
    member.flags = le16(header, 8);
    member.method = le16(header, 10);
    member.crc = le32(header, 16);
    member.compressedSize = le32(header, 20);
    member.size = le32(header, 24);
    const std::size_t nameBytes = le16(header, 28);
    const std::size_t extraBytes = le16(header, 30);
    const std::size_t commentBytes = le16(header, 32);
    std::uint32_t disk = le16(header, 34);
    member.headerOffset = le32(header, 42);
    member.storedName.resize(nameBytes);
    extra.resize(extraBytes);
    skipped.resize(commentBytes);
    if (!cursor.take({reinterpret_cast<std::uint8_t*>(member.storedName.data()), nameBytes}) ||
        !cursor.take(extra) || !cursor.take(skipped)) {
      reason =
          "damaged archive: its central directory is broken at member " + std::to_string(count + 1);
      return nullptr;
    }
    // Must come before the stub is added to headerOffset, since a ZIP64 offset is recognised by
    // the short value still being all ones.
    const Extras extras = readExtras(extra, member.storedName, member, disk);
    if (extras.zip64Short || disk != 0) {
      reason = extras.zip64Short ? "damaged archive: a ZIP64 field is cut short at member " +
                                       std::to_string(count + 1)
                                 : "archives split over several files are not read";
      return nullptr;
    }
    member.name = nameOf(member.storedName, extras.unicodePath);
    // Offsets count from the start of the archive proper; one beyond the file saturates, so
    // the member is refused when it is opened.
    member.headerOffset = member.headerOffset > length - archive->stub_
                              ? std::numeric_limits<std::uint64_t>::max()
                              : member.headerOffset + archive->stub_;
    archive->members_.push_back(std::move(member));
    ++count;
  }
  // Writers of old count more than 65,535 members modulo 2^16 in the short end record.
  if (end->zip64 ? count != end->entries : (count & 0xFFFF) != end->entries) {
    reason = "damaged archive: its central directory holds " + std::to_string(count) +
             " members, its end record says " + std::to_string(end->entries);
    return nullptr;
  }
  archive->file_ = std::move(file);
  return archive;
}

std::unique_ptr<ZipMemberFile> ZipArchive::openMember(const ZipMember& member,
                                                      const MemberRoom& room,
                                                      std::string& reason) const {
  if (std::string why = member.unreadable(); !why.empty()) {
    reason = std::move(why);
    return nullptr;
  }
  std::array<std::uint8_t, kLocalHeaderBytes> header{};
  // The fixed header must fit in front of the directory. A saturated offset fails the first
  // comparison.
  if (member.headerOffset > directoryStart_ ||
      directoryStart_ - member.headerOffset < kLocalHeaderBytes ||
      !readExactly(*file_, member.headerOffset, header) || le32(header, 0) != kLocalHeader) {
    reason = "damaged member: its local header is missing";
    return nullptr;
  }
  // The local extra field may differ in length from the directory's, so the start of the data can
  // only be worked out from this header.
  const std::size_t nameBytes = le16(header, 26);
  const std::size_t extraBytes = le16(header, 28);
  const std::uint64_t dataOffset = member.headerOffset + kLocalHeaderBytes + nameBytes + extraBytes;
  std::string name(nameBytes, '\0');
  // The local sizes and CRC are not compared: a writer that streams its output may leave them zero
  // here and put them behind the data.
  if (nameBytes != member.storedName.size() ||
      !readExactly(*file_, member.headerOffset + kLocalHeaderBytes,
                   {reinterpret_cast<std::uint8_t*>(name.data()), nameBytes}) ||
      name != member.storedName || le16(header, 8) != member.method ||
      (le16(header, 6) & kFlagEncrypted) != (member.flags & kFlagEncrypted)) {
    reason = "damaged member: its local header does not match the central directory";
    return nullptr;
  }
  if (dataOffset > directoryStart_ || member.compressedSize > directoryStart_ - dataOffset) {
    reason = "damaged member: its data runs into the central directory";
    return nullptr;
  }
  // ZipMemberFile reads a stored member by its size, not its compressedSize, so this equality is
  // what keeps those reads within the range checked above.
  if (member.method == kStored && member.compressedSize != member.size) {
    reason = "damaged member: a stored member whose two sizes differ";
    return nullptr;
  }
  // The member file shares ownership of the archive's file, so it stays usable after the
  // ZipArchive is gone.
  return std::unique_ptr<ZipMemberFile>(new ZipMemberFile(file_, member, dataOffset, room));
}

}  // namespace archive
