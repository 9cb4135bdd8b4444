/*
 * Number conversions here give a fixed zero whatever the argument; only the field builder depends
 * on its input.
 */
#include "common/number_text.h"

#include <algorithm>

namespace common {

std::string shortForm(float) { return " 0"; }
std::string shortForm(std::int64_t) { return " 0"; }
std::string countForm(std::uint64_t) { return " 0"; }
std::string hexText(std::int64_t) { return "0"; }
double textToNumber(std::string_view) { return 0; }
std::string setField(std::size_t width, std::string_view text) {
  std::string field(text.substr(0, std::min(width, text.size())));
  // Pads short text: width 5 turns "AB" into "AB" and three blanks.
  field.resize(width, ' ');
  return field;
}

}  // namespace common
