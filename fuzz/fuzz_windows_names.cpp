// libFuzzer target: the Windows name rules over any bytes, as a name typed or listed on DOS
// would reach them. They are pure string rules; what must hold for every name:
// - wideName gives one UTF-16 unit per byte, ASCII unchanged, every other byte outside ASCII,
//   and two names that differ give two wide names that differ;
// - a device, the device namespace and a stray colon do not depend on letter case;
// - a name names a device whatever folders stand before it, and with ".WAD" behind it;
// - only a name of four bytes or more reaches into the device namespace.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/files/windows_names.h"

namespace {

std::string flippedCase(std::string_view name) {
  std::string flipped(name);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return flipped;
}

const char* brokenRule(std::string_view name) {
  const std::wstring wide = common::wideName(name);
  if (wide.size() != name.size()) return "wideName is not one unit per byte";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    const auto unit = static_cast<std::uint32_t>(wide[i]);
    if (byte < 128 && unit != byte) return "wideName changed an ASCII byte";
    if (byte >= 128 && unit < 128) return "wideName made ASCII of a byte above 127";
  }
  // The halves of the input as two names: equal wide forms only for equal names.
  const std::string_view first = name.substr(0, name.size() / 2);
  const std::string_view second = name.substr(name.size() / 2);
  if ((common::wideName(first) == common::wideName(second)) != (first == second))
    return "wideName gave two different names one wide form";

  const std::string flipped = flippedCase(name);
  const bool device = common::namesDevice(name);
  if (common::namesDevice(flipped) != device) return "namesDevice depends on letter case";
  if (common::namesDeviceSpace(flipped) != common::namesDeviceSpace(name))
    return "namesDeviceSpace depends on letter case";
  if (common::hasStrayColon(flipped) != common::hasStrayColon(name))
    return "hasStrayColon depends on letter case";
  if (common::namesDevice("MAPS\\" + std::string(name)) != device)
    return "namesDevice depends on the folders before the last component";
  if (common::namesDevice(std::string(name) + ".WAD") != device)
    return "namesDevice depends on an extension added behind the name";
  if (common::namesDeviceSpace(name) && name.size() < 4)
    return "a name under four bytes reaches into the device namespace";
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  if (const char* problem = brokenRule(name)) {
    std::fprintf(stderr, "fuzz_windows_names: %s\n", problem);
    std::abort();
  }
  return 0;
}
