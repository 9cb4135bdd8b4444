/*
 * Gives the zip format's signatures, sizes and codes as constants and assembles little-endian
 * integers byte by byte, whatever the machine's byte order or alignment. The readers check no
 * bounds: the caller must supply a span that holds the whole field.
 */
#pragma once
// The records of the zip format, as the reader of this folder needs them: signatures, fixed
// sizes, little-endian fields.

#include <cstddef>
#include <cstdint>
#include <span>

namespace archive::zip {

inline constexpr std::uint32_t kLocalHeader = 0x04034b50;      // PK\3\4
inline constexpr std::uint32_t kDirectoryHeader = 0x02014b50;  // PK\1\2
inline constexpr std::uint32_t kEndRecord = 0x06054b50;        // PK\5\6
inline constexpr std::uint32_t kZip64EndRecord = 0x06064b50;   // PK\6\6
inline constexpr std::uint32_t kZip64EndLocator = 0x07064b50;  // PK\6\7

// Fixed parts only; names, extra fields and comments follow them.
inline constexpr std::size_t kLocalHeaderBytes = 30;
inline constexpr std::size_t kDirectoryHeaderBytes = 46;
inline constexpr std::size_t kZip64EndRecordBytes = 56;
inline constexpr std::size_t kZip64EndLocatorBytes = 20;

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;

inline constexpr std::uint16_t kZip64Extra = 0x0001;
inline constexpr std::uint16_t kUnicodePathExtra = 0x7075;

inline std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
// Widened before the shift, because a 16-bit half would be promoted to a signed int. The bytes 50
// 4B 03 04 give 0x04034B50.
inline std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(le16(bytes, at)) |
         static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}
inline std::uint64_t le64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(le32(bytes, at)) |
         static_cast<std::uint64_t>(le32(bytes, at + 4)) << 32;
}

}  // namespace archive::zip
