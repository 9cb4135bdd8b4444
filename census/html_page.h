#pragma once
// The census as one HTML page: every WAD with its maps, each map's three skill groups side by
// side with a chart of monster hit points against health and armor, a summary of all maps at
// the top, and the census's notes and problems. The page is whole in itself: no reference
// leaves it, and it reads the same with scripts off (a few lines sort the summary table).
//
// The page needs every map before it can start with the summary, so the census holds the
// records of the whole run and writes the page once the last file is examined.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "census/rows.h"

namespace census {

// A line the census wrote on standard error about a file.
struct PageLine {
  enum class Kind { Note, Problem };
  Kind kind = Kind::Problem;
  std::string text;
};

// One WAD (a file, or a member of an archive), or a path that could not be examined.
struct PageWad {
  std::string file;                    // as given or found: bytes, made UTF-8 on the page
  std::optional<std::uint64_t> bytes;  // its size, once it was opened
  std::vector<CensusMap> maps;
  std::vector<PageLine> lines;
};

// Takes one piece of the page; false once it takes no more.
using PageOutput = std::function<bool(std::string_view)>;

// Writes the page in pieces; false when the output stopped taking them (the rest is not
// written). The maps hold all three skill groups.
bool writeHtmlPage(const std::vector<PageWad>& wads, core::Multiplayer multiplayer,
                   const PageOutput& output);

// Bytes as HTML text, fit for an element or a quoted attribute: made valid UTF-8 as the rows
// make names, the markup characters as references, and every control character and
// noncharacter (none of which HTML allows in its text) as a question mark.
std::string htmlText(std::string_view bytes);

}  // namespace census
