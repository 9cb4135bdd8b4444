#include "census/paths.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "common/text/strings.h"

namespace census {

namespace {

namespace fs = std::filesystem;

// A path as UTF-8 bytes: on POSIX its bytes as they are, on Windows its wide text converted
// (which never fails, as the narrow form may).
std::string pathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The path of UTF-8 text, the other way round.
fs::path pathOf(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string joinShown(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

CensusItem::Kind kindOfName(std::string_view name) {
  return common::endsWithNoCase(name, ".zip") ? CensusItem::Kind::Archive : CensusItem::Kind::Wad;
}

CensusItem problemItem(const std::string& shown, std::string reason) {
  return {CensusItem::Kind::Problem, shown, shown, std::move(reason)};
}

// Every file in the folder and below whose name ends in .wad or .zip, and every folder that
// could not be read; links to folders are not followed. Depth-first with a stack of its own,
// so a deep tree needs no deep recursion.
void findInFolder(const std::string& root, std::vector<CensusItem>& found) {
  std::vector<std::pair<fs::path, std::string>> pending{{pathOf(root), root}};
  while (!pending.empty()) {
    const auto [folder, shown] = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
      found.push_back(problemItem(shown, "cannot read the folder: " + error.message()));
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const std::string name = pathText(it->path().filename());
      const std::string childShown = joinShown(shown, name);
      std::error_code statusError;
      const fs::file_type type = it->symlink_status(statusError).type();
      if (type == fs::file_type::directory) {
        pending.emplace_back(it->path(), childShown);
        continue;
      }
      if (!common::endsWithNoCase(name, ".wad") && !common::endsWithNoCase(name, ".zip")) continue;
      if (type == fs::file_type::symlink &&
          fs::status(it->path(), statusError).type() == fs::file_type::directory)
        continue;
      found.push_back({kindOfName(name), pathText(it->path()), childShown, {}});
    }
    if (error) found.push_back(problemItem(shown, "cannot read the folder: " + error.message()));
  }
}

}  // namespace

std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths) {
  std::vector<CensusItem> items;
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(path), error);
    if (status.type() == fs::file_type::not_found || (error && !fs::exists(status))) {
      items.push_back(problemItem(
          path, "cannot open: " + (error ? error.message() : std::string("not found"))));
    } else if (status.type() == fs::file_type::directory) {
      std::vector<CensusItem> found;
      findInFolder(path, found);
      std::stable_sort(found.begin(), found.end(),
                       [](const CensusItem& a, const CensusItem& b) { return a.shown < b.shown; });
      std::move(found.begin(), found.end(), std::back_inserter(items));
    } else {
      items.push_back({kindOfName(path), path, path, {}});
    }
  }
  return items;
}

}  // namespace census
