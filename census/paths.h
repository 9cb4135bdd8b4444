#pragma once
// The paths of a census: files as given, and the WADs and zip archives found in folders.

#include <string>
#include <vector>

namespace census {

// One path of the census, as given or as found in a folder.
struct CensusItem {
  // Standard: "-", one WAD or zip archive read from standard input.
  enum class Kind { Wad, Archive, Standard, Problem };
  Kind kind = Kind::Wad;
  std::string path;     // the path to open
  std::string shown;    // the path as given or found, for the output
  std::string problem;  // why it cannot be examined (Kind::Problem)
};
std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths);

}  // namespace census
