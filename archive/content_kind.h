#pragma once
// What a file holds, judged by its bytes rather than its name: a WAD, a zip archive (a pk3 is
// one), or one of the archive and compression formats that are recognised but not read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/files/file_system.h"

namespace archive {

enum class ContentKind { Unknown, Wad, Zip, SevenZip, Rar, Gzip, Bzip2, Xz, Tar };

// The format's name as a sentence names it ("7z", "RAR", "gzip", "bzip2", "xz", "tar");
// "WAD", "zip" and "unknown" for the others.
std::string_view contentKindName(ContentKind kind);

// The first bytes that are looked at: tar's signature lies at offset 257.
inline constexpr std::size_t kHeadBytes = 512;
// A zip archive's end record (22 bytes) lies within the last 64 KiB of comment and itself.
inline constexpr std::size_t kEndRecordBytes = 22;
inline constexpr std::size_t kTailBytes = 65535 + kEndRecordBytes;

// Where the zip end record in the tail starts (an offset into the tail): the last one whose
// comment ends the file, else the last one whose comment fits in the bytes after it. The tail
// is the last bytes of the file.
std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> tail);

// Judges a file by its first bytes (up to kHeadBytes, fewer when the file is shorter) and its
// last bytes (up to kTailBytes). IWAD or PWAD first is a WAD; PK\3\4 or PK\5\6 first, or a zip
// end record in the tail (an archive behind a stub), is a zip archive; then the signatures of
// the other formats, tar's at offset 257.
ContentKind kindOfContent(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);

// The same, reading the head and the tail of a file.
std::optional<common::Fault> kindOfFile(common::OpenFile& file, ContentKind& kind);

}  // namespace archive
