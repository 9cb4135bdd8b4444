#include "archive/content_kind.h"

#include <algorithm>
#include <array>
#include <vector>

namespace archive {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  if (at > bytes.size() || bytes.size() - at < text.size()) return false;
  return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

using namespace std::string_view_literals;

struct Signature {
  ContentKind kind;
  std::size_t at;
  std::string_view bytes;
};

// clang-format off
constexpr std::array kSignatures = {
    Signature{ContentKind::SevenZip, 0, "7z\xBC\xAF\x27\x1C"sv},
    Signature{ContentKind::Rar, 0, "Rar!\x1A\x07"sv},
    Signature{ContentKind::Gzip, 0, "\x1F\x8B"sv},
    Signature{ContentKind::Xz, 0, "\xFD" "7zXZ\0"sv},
    Signature{ContentKind::Tar, 257, "ustar"sv},
};
// clang-format on

// Reads as much of the span as the file has there.
std::optional<common::Fault> readSome(common::OpenFile& file, std::uint64_t offset,
                                      std::vector<std::uint8_t>& bytes) {
  std::size_t got = 0;
  if (auto fault = file.readAt(offset, bytes, got)) return fault;
  bytes.resize(got);
  return std::nullopt;
}

}  // namespace

std::string_view contentKindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::Wad:
      return "WAD";
    case ContentKind::Zip:
      return "zip";
    case ContentKind::SevenZip:
      return "7z";
    case ContentKind::Rar:
      return "RAR";
    case ContentKind::Gzip:
      return "gzip";
    case ContentKind::Bzip2:
      return "bzip2";
    case ContentKind::Xz:
      return "xz";
    case ContentKind::Tar:
      return "tar";
    case ContentKind::Unknown:
      break;
  }
  return "unknown";
}

std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> tail) {
  if (tail.size() < kEndRecordBytes) return std::nullopt;
  // The record whose comment ends the file is the one; a comment may hold the signature too.
  // Failing that, bytes appended behind the comment are allowed for.
  for (const bool exact : {true, false}) {
    for (std::size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
      if (!startsWith(tail, at, "PK\x05\x06"sv)) continue;
      const std::size_t comment = tail[at + 20] | tail[at + 21] << 8;
      const std::size_t after = tail.size() - at - kEndRecordBytes;
      if (exact ? comment == after : comment <= after) return at;
    }
  }
  return std::nullopt;
}

ContentKind kindOfContent(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
  if (startsWith(head, 0, "IWAD") || startsWith(head, 0, "PWAD")) return ContentKind::Wad;
  if (startsWith(head, 0, "PK\x03\x04"sv) || startsWith(head, 0, "PK\x05\x06"sv))
    return ContentKind::Zip;
  for (const Signature& signature : kSignatures)
    if (startsWith(head, signature.at, signature.bytes)) return signature.kind;
  // bzip2 names its block size, 1 to 9 hundred KiB, behind "BZh".
  if (startsWith(head, 0, "BZh") && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
    return ContentKind::Bzip2;
  if (findEndRecord(tail)) return ContentKind::Zip;
  return ContentKind::Unknown;
}

std::optional<common::Fault> kindOfFile(common::OpenFile& file, ContentKind& kind) {
  std::uint64_t length = 0;
  if (auto fault = file.length(length)) return fault;
  std::vector<std::uint8_t> head(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kHeadBytes)));
  if (auto fault = readSome(file, 0, head)) return fault;
  const std::uint64_t tailBytes = std::min<std::uint64_t>(length, kTailBytes);
  std::vector<std::uint8_t> tail;
  // A short file's tail is its head; the tail of a long one is read only when the head
  // names nothing.
  kind = kindOfContent(head, {});
  if (kind != ContentKind::Unknown) return std::nullopt;
  if (length <= head.size()) {
    kind = kindOfContent(head, head);
    return std::nullopt;
  }
  tail.resize(static_cast<std::size_t>(tailBytes));
  if (auto fault = readSome(file, length - tailBytes, tail)) return fault;
  kind = kindOfContent(head, tail);
  return std::nullopt;
}

}  // namespace archive
