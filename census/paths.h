#pragma once
// The paths of a census: files as given, and the WADs and archives found in folders.

#include <string>
#include <string_view>
#include <vector>

namespace census {

// One path of the census, as given or as found in a folder.
struct CensusItem {
  // A file is a WAD or an archive by what it holds, whatever its name. Standard: "-", one WAD
  // or zip archive read from standard input.
  enum class Kind { File, Standard, Problem };
  Kind kind = Kind::File;
  std::string path;     // the path to open
  std::string shown;    // the path as given or found, for the output
  std::string problem;  // why it cannot be examined (Kind::Problem)
};
std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths);

// Whether the files of a folder and the members of an archive by this name are examined: names
// ending in .wad, .zip or .pk3 (a zip by another name), in any case.
bool examinedName(std::string_view name);

}  // namespace census
