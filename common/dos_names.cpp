/*
 * Checks names, splits them into components and picks the folder entry a component means.
 * nameFault measures the very components that splitDosName yields, so both agree on where one
 * ends. Nothing here keeps state or touches a disk; matchEntry judges the listing it is given.
 */
#include "common/dos_names.h"

#include <algorithm>

namespace common {

std::optional<Fault> nameFault(std::string_view name) {
  if (name.empty()) return Fault::BadFileNameOrNumber;
  // The explicit length of 7 keeps the final NUL in the set; built from the bare literal, the view
  // would stop before it.
  constexpr std::string_view kRefused{"*?<>|\"\0", 7};
  if (name.find_first_of(kRefused) != std::string_view::npos) return Fault::BadFileName;
  const DosName split = splitDosName(name);
  if (split.leaf.size() > kMaxComponent) return Fault::BadFileName;
  for (const std::string& part : split.folders)
    if (part.size() > kMaxComponent) return Fault::BadFileName;
  return std::nullopt;
}

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

char foldedByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

DosName splitDosName(std::string_view name) {
  DosName split;
  split.fromRoot = !name.empty() && isSeparator(name.front());
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (end > start) parts.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  // A separator at the end leaves the last part a folder: "A\B\" gives folders A and B with no
  // leaf, "A\B" gives folder A and leaf B.
  const bool endsInSeparator = !name.empty() && isSeparator(name.back());
  if (!endsInSeparator && !parts.empty()) {
    split.leaf = std::move(parts.back());
    parts.pop_back();
  }
  split.folders = std::move(parts);
  return split;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return foldedByte(x) == foldedByte(y); });
}

std::optional<std::string> matchEntry(std::string_view wanted,
                                      std::span<const std::string> entries) {
  const std::string* only = nullptr;
  int folded = 0;
  for (const std::string& entry : entries) {
    // An exact entry wins even after several folded matches, so the scan cannot stop at the first
    // of those.
    if (entry == wanted) return entry;
    if (sameIgnoringCase(entry, wanted)) {
      only = &entry;
      ++folded;
    }
  }
  if (folded == 1) return *only;
  return std::nullopt;
}

}  // namespace common
