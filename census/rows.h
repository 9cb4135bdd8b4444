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
  std::string marker;  // the bytes of the entry name before the THINGS entry, up to a NUL
  std::string map;     // the report's map heading without its leading blanks
  core::ThingTallies tallies{};
  std::optional<core::LineTally> lines;
  std::optional<core::SectorTally> sectors;
  std::optional<std::uint64_t> rejectBytes;
};

// What the census of one WAD tells: its maps, notes on what it does not count (a map of
// another format, a WAD without maps), and problems (damage that the counts may hide). The
// texts of notes and problems are whole sentences with every name shown as shownText does.
class CensusWadSink {
 public:
  virtual ~CensusWadSink() = default;
  virtual void map(const CensusMap& map) = 0;
  virtual void note(const std::string&) {}
  virtual void problem(const std::string&) {}
  // True once the census is to end: the rest of the WAD is walked without being counted.
  virtual bool stopped() { return false; }
};

using CensusMapSink = std::function<void(const CensusMap&)>;

// Walks the WAD open on the channel; each map goes to the sink when the next THINGS entry or
// the end of the directory closes it. Entries before the first THINGS entry belong to no map.
// A map with a BEHAVIOR entry after its THINGS entry (Hexen format) gives a note and no row,
// as does a TEXTMAP entry (UDMF); a WAD with no map of any format gives the note "no map". A
// directory, or a THINGS, LINEDEFS or SECTORS lump counted for a map, that reaches past the
// end of the file gives one problem each (the lumps one together), after the maps.
// A THINGS, LINEDEFS or SECTORS entry with the offset and size of a recent one reuses its
// count, as in the report (core::TallyMemo).
void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               CensusWadSink& sink);
// The maps alone.
void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               const CensusMapSink& sink);

// Bytes made valid UTF-8: well-formed UTF-8 sequences stay, and every other byte above 127
// is read as code page 437, as the programs read names.
std::string censusText(std::string_view bytes);

// A name as standard error and CSV show it: censusText, with every control character a
// question mark, so that a line end or an escape sequence in a name can neither split its
// line nor reach a terminal as a command.
std::string shownText(std::string_view bytes);

// A text as one CSV field: quoted as RFC 4180 says when it holds a comma, a quote, CR or LF.
std::string csvField(std::string_view text);

// Html: one page for the whole census (census/html_page.h) rather than rows.
enum class CensusForm { Csv, Json, Html };

// Formats rows; one writer per thread.
class CensusRowWriter {
 public:
  CensusRowWriter(CensusForm form, const CensusChoices& choices);

  // The CSV header line; nothing for JSON Lines.
  std::string header() const;
  // One row for every skill group of the choice, in group order; `file` is UTF-8 already.
  // Returns the number of rows.
  std::size_t appendRows(std::string& out, std::string_view file, const CensusMap& map);

 private:
  // A name as the form writes it: as shownText and quoted as RFC 4180 says, or as a JSON
  // string of censusText with its control characters escaped.
  std::string nameValue(std::string_view text) const;

  CensusForm form_;
  CensusChoices choices_;
  std::vector<std::string> leads_;  // what stands in front of each column's value
  std::string rowEnd_;
  std::string null_;
  std::string multiplayer_;
  std::string file_;  // the last file given, and its value
  std::string fileValue_;
};

}  // namespace census
