#pragma once
// The census of one WAD: its maps as records, and those records as CSV or JSON Lines rows.
//
// A map is one THINGS entry with the first LINEDEFS, SECTORS and REJECT entries after it and
// before the next THINGS entry. Things are counted at the flags byte and crushers include
// special 141, as in the report, so every number is the one the report's tallies give.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/files.h"
#include "core/lines.h"
#include "core/things.h"

namespace census {

struct CensusChoices {
  core::SkillChoice skill = 7;
  core::Multiplayer multiplayer = core::Multiplayer::Exclude;
};

struct CensusMap {
  std::string map;  // the report's map heading without its leading blanks
  core::ThingTallies tallies{};
  std::optional<core::LineTally> lines;
  std::optional<core::SectorTally> sectors;
  std::optional<std::uint64_t> rejectBytes;
};

using CensusMapSink = std::function<void(const CensusMap&)>;

// Walks the WAD open on the channel; each map goes to the sink when the next THINGS entry or
// the end of the directory closes it. Entries before the first THINGS entry belong to no map.
// A THINGS, LINEDEFS or SECTORS entry with the offset and size of a recent one reuses its
// count, as in the report (core::TallyMemo).
void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               const CensusMapSink& sink);

// Bytes made valid UTF-8: well-formed UTF-8 sequences stay, and every other byte above 127
// is read as code page 437, as the programs read names.
std::string censusText(std::string_view bytes);

enum class CensusForm { Csv, Json };

// Formats rows; one writer per thread.
class CensusRowWriter {
 public:
  CensusRowWriter(CensusForm form, const CensusChoices& choices);

  // The CSV header line; nothing for JSON Lines.
  std::string header() const;
  // One row for every skill group of the choice, in group order; `file` is UTF-8 already.
  void appendRows(std::string& out, std::string_view file, const CensusMap& map);

 private:
  // A text value as the form writes it: quoted as RFC 4180 says, or as a JSON string.
  std::string textValue(std::string_view text) const;

  CensusForm form_;
  CensusChoices choices_;
  std::vector<std::string> leads_;  // what stands in front of each column's value
  std::string rowEnd_;
  std::string null_;
  std::array<std::string, 3> skills_;
  std::string file_;  // the last file given, and its value
  std::string fileValue_;
};

}  // namespace census
