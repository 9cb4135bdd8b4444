#pragma once
// The PC text screen's character set, code page 437. Answers, names and screen cells are
// its bytes inside the programs; the machine around them speaks UTF-8. These conversions
// are plain functions, the same on every platform.

#include <cstddef>
#include <cstdint>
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
// How many bytes from the start of the text are printable ASCII, nearly all of every text
// printed; looked at eight at a time.
std::size_t printableRun(std::string_view text);
// Whether every byte of the text is printable ASCII or NUL (whose glyph is a blank), as the
// bytes of nearly every name read from a file are; looked at eight at a time.
bool printableOrNul(std::string_view text);
// Copies the bytes to `out` (room for all of them) with each NUL made a blank, its glyph.
void copyBlankingNuls(std::string_view bytes, char* out);

}  // namespace common
