#include "common/files/windows_names.h"

#include <array>
#include <cstdint>

#include "common/text/cp437.h"

namespace common {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

bool namesDevice(std::string_view name) {
  std::size_t start = name.size();
  while (start > 0 && !isSeparator(name[start - 1])) --start;
  std::string_view base = name.substr(start);
  base = base.substr(0, base.find('.'));
  // Windows drops the blanks at the end of the base name before it looks for a device.
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view device : kPlain)
    if (sameUpper(base, device)) return true;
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
  const bool driveColon = colon == from + 1 && ((name[from] >= 'A' && name[from] <= 'Z') ||
                                                (name[from] >= 'a' && name[from] <= 'z'));
  return !driveColon || name.find(':', colon + 1) != std::string_view::npos;
}

}  // namespace common
