#pragma once
// How numbers become text and text becomes numbers.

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

// Counters are exact whole numbers, but they are shown as the single-precision value the
// old program held, so 10000000 shows as " 1E+07".
std::string countForm(std::uint64_t count);

// Upper-case hexadecimal digits without leading zeros; a negative value is taken as its
// 32-bit two's complement.
std::string hexText(std::int64_t value);

// The number at the start of a text, ignoring what follows: blanks skipped anywhere,
// sign, digits with one point, exponent E or D, and the &H / &O / &digit forms.
double textToNumber(std::string_view text);

// A field of exactly `width` bytes: the text left-justified, blank-padded or cut.
std::string setField(std::size_t width, std::string_view text);

}  // namespace common
