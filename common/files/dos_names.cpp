/*
 * Turns names typed for DOS into lists of folders plus a leaf, and finds the folder entry that
 * such a name means. A name is checked for refused bytes, looked up in the drive table, split at
 * its separators, converted to UTF-8 and measured last. Entry matching is a separate step that
 * works on one component at a time. Both halves share one ASCII-only case fold, which also picks a
 * drive letter's slot in the table.
 */
#include "common/files/dos_names.h"

#include <algorithm>
#include <iterator>

#include "common/text/cp437.h"

namespace common {

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

char foldedByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isLetter(char c) { return foldedByte(c) >= 'A' && foldedByte(c) <= 'Z'; }

// The components of a name, split where `separates` says, doubled separators counting as one.
template <typename Separates>
std::vector<std::string> components(std::string_view name, Separates separates) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = start;
    while (end < name.size() && !separates(name[end])) ++end;
    // Leading, trailing and doubled separators leave no empty part: "\a\\b\" gives a and b.
    // Callers must therefore look at the name's ends themselves.
    if (end > start) parts.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The last part is the leaf unless the name ends in a separator.
void takeLeaf(std::vector<std::string>& parts, bool endsInSeparator, DosName& split) {
  if (!endsInSeparator && !parts.empty()) {
    split.leaf = std::move(parts.back());
    parts.pop_back();
  }
  // Appended rather than assigned, because a mapped drive's folders may already stand in front.
  split.folders.insert(split.folders.end(), std::make_move_iterator(parts.begin()),
                       std::make_move_iterator(parts.end()));
}
}  // namespace

DriveMap DriveMap::fromEnvironment(std::span<const std::string> entries) {
  DriveMap drives;
  // Lower-case names go in first, so the upper-case pass overwrites them whatever the order of the
  // entries.
  for (const bool upperWins : {false, true}) {
    for (const std::string& entry : entries) {
      const std::string_view text = entry;
      const std::size_t letterAt = kVariablePrefix.size();
      // The 2 extra characters are the letter and the "=", which keeps both index reads below in
      // range.
      if (text.size() < letterAt + 2 || text.substr(0, letterAt) != kVariablePrefix) continue;
      const char letter = text[letterAt];
      if (!isLetter(letter) || text[letterAt + 1] != '=') continue;
      if ((letter >= 'A' && letter <= 'Z') != upperWins) continue;
      const std::string_view folder = text.substr(letterAt + 2);
      if (!folder.empty()) drives.map(letter, std::string(folder));
    }
  }
  return drives;
}

void DriveMap::map(char letter, std::string folder) {
  if (isLetter(letter) && !folder.empty())
    folders_[static_cast<std::size_t>(foldedByte(letter) - 'A')] = std::move(folder);
}

const std::string* DriveMap::folderOf(char letter) const {
  if (!isLetter(letter)) return nullptr;
  const auto& folder = folders_[static_cast<std::size_t>(foldedByte(letter) - 'A')];
  return folder ? &*folder : nullptr;
}

DosName splitDosName(std::string_view name) {
  DosName split;
  split.fromRoot = !name.empty() && isSeparator(name.front());
  std::vector<std::string> parts = components(name, isSeparator);
  takeLeaf(parts, !name.empty() && isSeparator(name.back()), split);
  return split;
}

std::optional<Fault> machineName(std::string_view name, const DriveMap& drives, DosName& out) {
  if (name.empty()) return Fault::BadFileNameOrNumber;
  // The length is given because the list ends in a NUL byte, which a view made from the pointer
  // alone would drop.
  constexpr std::string_view kRefused{"*?<>|\"\0", 7};
  if (name.find_first_of(kRefused) != std::string_view::npos) return Fault::BadFileName;

  // With C: not mapped, "C:\X" gives the folder "C:" and the leaf "X", not from the root.
  const std::string* drive =
      name.size() >= 2 && name[1] == ':' ? drives.folderOf(name[0]) : nullptr;
  if (drive == nullptr) {
    out = splitDosName(name);
    for (std::string& part : out.folders) part = cp437ToUtf8(part);
    out.leaf = cp437ToUtf8(out.leaf);
  } else {
    // The drive's folder is a name of the machine's own; the rest is walked from it, with
    // or without a separator behind the colon.
    out = DosName{};
    // front() needs a folder that is not empty, which map() ensures.
    out.fromRoot = drive->front() == '/';
    out.folders = components(*drive, [](char c) { return c == '/'; });
    const std::string_view rest = name.substr(2);
    std::vector<std::string> parts = components(rest, isSeparator);
    for (std::string& part : parts) part = cp437ToUtf8(part);
    takeLeaf(parts, !rest.empty() && isSeparator(rest.back()), out);
  }
  // Measured after conversion, since a byte above 127 grows: 128 bytes of 0x82 (é) become 256 and
  // are refused. By then `out` is already filled, so it means nothing when a fault is returned.
  if (out.leaf.size() > kMaxComponent) return Fault::BadFileName;
  for (const std::string& part : out.folders)
    if (part.size() > kMaxComponent) return Fault::BadFileName;
  return std::nullopt;
}

std::optional<Fault> nameFault(std::string_view name) {
  DosName ignored;
  return machineName(name, DriveMap{}, ignored);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return foldedByte(x) == foldedByte(y);
         });
}

std::optional<std::string> matchEntry(std::string_view wanted,
                                      std::span<const std::string> entries) {
  const std::string* only = nullptr;
  int folded = 0;
  for (const std::string& entry : entries) {
    // An exact entry wins even after lookalikes were counted, so the scan can't stop at the second
    // one.
    if (entry == wanted) return entry;
    if (sameIgnoringCase(entry, wanted)) {
      only = &entry;
      ++folded;
    }
  }
  if (folded == 1) return *only;
  return std::nullopt;
}

namespace {
std::string foldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = foldedByte(c);
  return folded;
}
}  // namespace

FolderIndex::FolderIndex(std::span<const std::string> entries) : count_(entries.size()) {
  for (const std::string& entry : entries) folded_[foldedName(entry)].push_back(entry);
}

std::optional<std::string> FolderIndex::match(std::string_view wanted) const {
  const auto found = folded_.find(foldedName(wanted));
  if (found == folded_.end()) return std::nullopt;
  // The group holds every entry equal to `wanted` but for case, so matchEntry counts the same
  // lookalikes as over the whole folder.
  return matchEntry(wanted, found->second);
}

}  // namespace common
