#pragma once
// The PC text screen's character set, shown through UTF-8.

#include <cstdint>
#include <string_view>

namespace common {

// The code point of the glyph the PC screen shows for a byte; NUL shows as a blank.
char32_t cp437Glyph(std::uint8_t byte);

// The glyph of a byte as UTF-8 (1 to 3 bytes); the view points into a static table.
std::string_view cp437Utf8(std::uint8_t byte);

}  // namespace common
