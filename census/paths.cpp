/*
 * Turns the paths given to the census into one flat list of items: files to open, standard input,
 * and paths that carry the reason they cannot be examined. Items follow the order of the given
 * paths, and a folder is replaced in its place by what lies below it. Failures travel in the same
 * list, so one bad path does not end the search and its problem keeps its place among the files.
 */
#include "census/paths.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/text/strings.h"
#include "platform/platform.h"

namespace census {

namespace {

CensusItem problemItem(const std::string& shown, std::string reason) {
  return {CensusItem::Kind::Problem, shown, shown, std::move(reason)};
}

// Every file in the folder and below whose name ends in .wad, .zip or .pk3, and every folder that
// could not be read; links to folders are not followed. Depth-first with a stack of its own,
// so a deep tree needs no deep recursion.
void findInFolder(const std::string& root, std::vector<CensusItem>& found) {
  std::vector<std::string> pending{root};
  std::vector<platform::FolderEntry> entries;
  while (!pending.empty()) {
    // The name is moved out before pop_back destroys the element; the loop below pushes subfolders
    // onto the same vector.
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    std::string reason;
    const bool whole = platform::readFolder(folder, entries, reason);
    // The entries are handled before whole is looked at, so a folder that failed partway still
    // gives what it put in the list.
    for (platform::FolderEntry& entry : entries) {
      using Kind = platform::FolderEntry::Kind;
      if (entry.kind == Kind::LinkToFolder) continue;
      // Only files are held to the name test; a folder is entered whatever its name.
      if (entry.kind != Kind::Folder && !examinedName(entry.name)) continue;
      std::string path = platform::joinPath(folder, entry.name);
      // This test stands before the one for folders, so a folder without an exact name becomes a
      // problem and is not entered.
      if (!entry.exact) {
        found.push_back(problemItem(path, "cannot open: the name has no UTF-8 form"));
      } else if (entry.kind == Kind::Folder) {
        pending.push_back(std::move(path));
      } else {
        found.push_back({CensusItem::Kind::File, path, path, {}});
      }
    }
    if (!whole) found.push_back(problemItem(folder, "cannot read the folder: " + reason));
  }
}

}  // namespace

bool examinedName(std::string_view name) {
  return common::endsWithNoCase(name, ".wad") || common::endsWithNoCase(name, ".zip") ||
         common::endsWithNoCase(name, ".pk3");
}

std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths) {
  std::vector<CensusItem> items;
  for (const std::string& path : paths) {
    if (path == "-") {
      items.push_back({CensusItem::Kind::Standard, path, path, {}});
      continue;
    }
    std::string reason;
    const platform::PathKind kind = platform::pathKind(path, reason);
    if (kind == platform::PathKind::Missing) {
      items.push_back(problemItem(path, "cannot open: " + reason));
    } else if (kind == platform::PathKind::Folder) {
      std::vector<CensusItem> found;
      findInFolder(path, found);
      // The stack visits the last subfolder first, so the order found means little. Sorting by
      // bytes puts "B.wad" before "a.wad", and covers this one folder, not the whole list.
      std::stable_sort(found.begin(), found.end(),
                       [](const CensusItem& a, const CensusItem& b) { return a.shown < b.shown; });
      std::move(found.begin(), found.end(), std::back_inserter(items));
    } else {
      items.push_back({CensusItem::Kind::File, path, path, {}});
    }
  }
  return items;
}

}  // namespace census
