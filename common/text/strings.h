#pragma once
// The string operations; a request outside their range fails with "Illegal function call".

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

std::string upperCase(std::string_view text);  // only a-z change
std::string leftPart(std::string_view text, std::int64_t count);
std::string rightPart(std::string_view text, std::int64_t count);
std::string middlePart(std::string_view text, std::int64_t start, std::int64_t count);
int firstByteCode(std::string_view text);
std::string textFromCode(std::int64_t code);

// Whether a name ends in the suffix (".wad", ".zip") without regard to the case of A to Z.
bool endsWithNoCase(std::string_view name, std::string_view suffix);

}  // namespace common
