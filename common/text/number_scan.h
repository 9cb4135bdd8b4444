#pragma once
// The number reader behind textToNumber and the whole-number answer: it tells, besides the
// value, whether a number stood there at all and where its last character was.

#include <cstddef>
#include <string_view>

namespace common {

struct NumberScan {
  bool found = false;   // at least one digit of a number stood at the start
  double value = 0;     // 0 when nothing was found
  std::size_t end = 0;  // just past the number's last character; 0 when nothing was found
};

// Reads as textToNumber does: blanks skipped in front and between the characters of a
// decimal number, sign, digits with one point, exponent E or D; or &H / &O / &digit.
NumberScan scanNumber(std::string_view text);

// Space, tab, line feed and carriage return.
inline bool isNumberBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace common
