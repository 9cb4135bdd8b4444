#pragma once
// The PC text screen's character set, code page 437. Answers, names and screen cells are
// its bytes inside the programs; the machine around them speaks UTF-8. These conversions
// are plain functions, the same on every platform.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The code point of the glyph the PC screen shows for a byte; NUL shows as a blank.
char32_t cp437Glyph(std::uint8_t byte);

// The glyph of a byte as UTF-8 (1 to 3 bytes); the view points into a static table.
std::string_view cp437Utf8(std::uint8_t byte);

// The byte from 128 to 255 whose glyph is the code point; nothing when the upper half of
// the code page lacks it. The pictures of the control codes (☺, ♪, ⌂) are no characters
// that can be typed, so they have no byte here.
std::optional<std::uint8_t> cp437HighByte(char32_t codePoint);

// A name in code page 437 as the machine names files: the bytes 0 to 127 as they are, each
// byte above 127 as the UTF-8 of its glyph.
std::string cp437ToUtf8(std::string_view text);

// Reads UTF-8 one byte at a time into code page 437. A character that the upper half has
// becomes its one byte; a character it lacks is told as such; bytes that are not valid
// UTF-8 are kept as they are, so nothing typed or streamed is lost unseen.
class Utf8Reader {
 public:
  struct Item {
    enum class Kind { Byte, Lacking };
    Kind kind = Kind::Byte;
    std::uint8_t byte = 0;  // for Byte
    bool operator==(const Item&) const = default;
  };

  // Takes one byte and appends what it completes: nothing while a sequence is open, the
  // byte of a finished character, or the bytes of a broken sequence followed by whatever
  // the new byte makes.
  void feed(std::uint8_t byte, std::vector<Item>& out);
  // The input ended or paused inside a sequence: its bytes are kept as they are.
  void flush(std::vector<Item>& out);
  bool pending() const { return gathered_ > 0; }
  void reset() { gathered_ = 0; }

 private:
  void start(std::uint8_t byte, std::vector<Item>& out);
  std::uint8_t bytes_[4] = {};
  int gathered_ = 0;
  int needed_ = 0;
  char32_t codePoint_ = 0;
  std::uint8_t low_ = 0x80;  // the range of the next continuation byte
  std::uint8_t high_ = 0xBF;
};

// The printable ASCII bytes (32 to 126) are their own glyphs, and no control code is among
// them.
inline bool isPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }
// The tests of printed text look at eight bytes at a time, one word, and are inline: a name
// from a file directory is one word, and a prompt or a row of counts a few.
namespace cp437_words {
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;  // one in every byte
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;  // the high bit of every byte

// The high bit of each NUL byte of the word, and of no other: the low seven bits of a byte
// plus 127 never carry into the next byte, and reach the high bit unless all are zero.
inline std::uint64_t nulBytes(std::uint64_t word) {
  return ~(((word & ~kHighBits) + 0x7F * kEachByte) | word) & kHighBits;
}
// The word with each NUL made a blank, 0x20, its glyph.
inline std::uint64_t blankingNuls(std::uint64_t word) { return word | nulBytes(word) >> 2; }
// Whether every byte of the word is printable ASCII. With the high bits clear, adding 0x60
// reaches a byte's high bit from 0x20 on, and adding 1 from 0x7F on; neither carries into
// the next byte.
inline bool allPrintable(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t fromBlank = (low + 0x60 * kEachByte) & kHighBits;
  const std::uint64_t fromDelete = (low + kEachByte) & kHighBits;
  return (word & kHighBits) == 0 && fromBlank == kHighBits && fromDelete == 0;
}
}  // namespace cp437_words

// How many bytes from the start of the text are printable ASCII, nearly all of every text
// printed.
inline std::size_t printableRun(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (!cp437_words::allPrintable(word)) break;  // the bytewise scan below finds which
  }
  while (i < text.size() && isPrintableAscii(bytes[i])) ++i;
  return i;
}
// Whether every byte of the text is printable ASCII or NUL (whose glyph is a blank), as the
// bytes of nearly every name read from a file are.
inline bool printableOrNul(std::string_view text) {
  using namespace cp437_words;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (!allPrintable(blankingNuls(word))) return false;
  }
  for (; i < text.size(); ++i)
    if (bytes[i] != 0 && !isPrintableAscii(bytes[i])) return false;
  return true;
}
// Copies the bytes to `out` (room for all of them) with each NUL made a blank, its glyph.
inline void copyBlankingNuls(std::string_view bytes, char* out) {
  const char* const from = bytes.data();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    word = cp437_words::blankingNuls(word);
    std::memcpy(out + i, &word, 8);
  }
  for (; i < bytes.size(); ++i) out[i] = from[i] == '\0' ? ' ' : from[i];
}

}  // namespace common
