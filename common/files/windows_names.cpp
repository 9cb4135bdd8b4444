/*
 * Converts names between character sets and tells special Windows names apart by their spelling
 * alone. The conversions go one way each: code page 437 bytes to wide characters, UTF-16 to UTF-8.
 * The three checks work on the untouched bytes, take either slash as a separator and share no
 * state, so they can be called in any order.
 */
#include "common/files/windows_names.h"

#include <array>
#include <cstdint>

#include "common/text/cp437.h"

namespace common {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is folded, so `upperCase` must already be in capitals or nothing matches.
bool sameUpper(std::string_view text, std::string_view upperCase) {
  if (text.size() != upperCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (upper(text[i]) != upperCase[i]) return false;
  return true;
}

}  // namespace

std::wstring wideName(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Every glyph of the code page lies in the basic plane: one UTF-16 unit per byte.
    wide.push_back(static_cast<wchar_t>(byte < 128 ? byte : cp437Glyph(byte)));
  }
  return wide;
}

std::string utf8Text(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  const auto put = [&text](unsigned value) { text += static_cast<char>(value); };
  for (std::size_t at = 0; at < units.size(); ++at) {
    char32_t c = units[at];
    // The bound on `at + 1` comes before the read, so a high half at the very end falls through to
    // U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
        units[at + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as
      // F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[at + 1] - 0xDC00);
      ++at;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // half of a pair has no UTF-8 form
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return text;
}

bool namesDevice(std::string_view name) {
  std::size_t start = name.size();
  while (start > 0 && !isSeparator(name[start - 1])) --start;
  std::string_view base = name.substr(start);
  // Cuts at the first point, not the last: "aux.tar.gz" leaves "aux". Without a point, `find`
  // gives npos and the whole component stays.
  base = base.substr(0, base.find('.'));
  // Windows drops the blanks at the end of the base name before it looks for a device.
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view device : kPlain)
    if (sameUpper(base, device)) return true;
  // The length must be exactly four, so "COM10" and "COM0" are ordinary names.
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
    return sameUpper(base.substr(0, 3), "COM") || sameUpper(base.substr(0, 3), "LPT");
  return false;
}

bool namesDeviceSpace(std::string_view name) {
  return name.size() >= 4 && isSeparator(name[0]) && isSeparator(name[1]) && name[2] == '.' &&
         isSeparator(name[3]);
}

bool hasStrayColon(std::string_view name) {
  std::size_t from = 0;
  if (name.size() >= 4 && isSeparator(name[0]) && isSeparator(name[1]) && name[2] == '?' &&
      isSeparator(name[3]))
    from = 4;  // "\\?\C:\..."
  const std::size_t colon = name.find(':', from);
  if (colon == std::string_view::npos) return false;
  // The position is tested first, so `name[from]` is read only when a character stands before the
  // colon. "C:\a:b" passes here, but its second colon makes it stray.
  const bool driveColon = colon == from + 1 && ((name[from] >= 'A' && name[from] <= 'Z') ||
                                                (name[from] >= 'a' && name[from] <= 'z'));
  return !driveColon || name.find(':', colon + 1) != std::string_view::npos;
}

}  // namespace common
