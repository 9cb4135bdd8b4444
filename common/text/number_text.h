#pragma once
// How numbers become text and text becomes numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The signed short form: a sign character ("-" or a blank), at most seven significant
// digits for a single, no "0" before a leading point, exponent form beyond seven digits.
std::string shortForm(float value);
// Whole values (whole16, whole32 and our exact 64-bit counts of bytes) keep every digit.
std::string shortForm(std::int64_t value);
inline std::string shortForm(int value) { return shortForm(static_cast<std::int64_t>(value)); }

// A short number text held in place, for the places that form one for every count they
// show: no string is built for it.
class NumberText {
 public:
  NumberText() = default;
  explicit NumberText(std::string_view text);  // cut to kRoom bytes
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes_) + first_, kRoom - first_};
  }
  operator std::string_view() const { return view(); }
  // The last `count` characters, all of them when there are fewer.
  std::string_view right(std::size_t count) const {
    const std::string_view text = view();
    return count >= text.size() ? text : text.substr(text.size() - count);
  }

 private:
  friend NumberText countText(std::uint64_t count);
  friend NumberText wholeText(std::int64_t value);
  friend NumberText shortText(float value);
  static constexpr std::size_t kRoom = 24;  // the longest short form of a single is 14 bytes
  // The text is the bytes from first_ to the end; the ones before it are never read (and so
  // never filled: bytes of an unsigned character type may be copied unfilled).
  unsigned char bytes_[kRoom];
  std::uint8_t first_ = kRoom;
};

// Counters are exact whole numbers, but they are shown as the single-precision value the
// old program held, so 10000000 shows as " 1E+07".
std::string countForm(std::uint64_t count);
NumberText countText(std::uint64_t count);  // the same text, held in place
// shortForm of a whole value, held in place.
NumberText wholeText(std::int64_t value);
// shortForm of a single, held in place: formed there for a whole value of seven digits or
// fewer (the MapId's numbers), through shortForm otherwise.
NumberText shortText(float value);
// Nearly every count shown is below 1000: its form, a blank and one to three digits, is
// written at `out` directly, and its length returned.
constexpr std::size_t putSmallCount(std::uint64_t count, char* out) {
  char* p = out;
  *p++ = ' ';
  if (count >= 100) *p++ = static_cast<char>('0' + count / 100);
  if (count >= 10) *p++ = static_cast<char>('0' + count / 10 % 10);
  *p++ = static_cast<char>('0' + count % 10);
  return static_cast<std::size_t>(p - out);
}
// The forms of the counts below 1000 laid out once, for the 4-byte cells and fields that show
// them: each form filled with blanks to four bytes, and its own length.
struct SmallCountForms {
  static constexpr std::size_t kCount = 1000;
  std::array<std::array<char, 4>, kCount> cell{};
  std::array<std::uint8_t, kCount> length{};
};
extern const SmallCountForms kSmallCountForms;

// Upper-case hexadecimal digits without leading zeros; a negative value is taken as its
// 32-bit two's complement.
std::string hexText(std::int64_t value);

// The number at the start of a text, ignoring what follows: blanks skipped anywhere,
// sign, digits with one point, exponent E or D, and the &H / &O / &digit forms.
double textToNumber(std::string_view text);

// A field of exactly `width` bytes: the text left-justified, blank-padded or cut.
std::string setField(std::size_t width, std::string_view text);

}  // namespace common
