#pragma once
// The census: censara given paths on its command line writes the counts of every map as
// CSV or JSON Lines instead of running its dialogue.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/census_rows.h"

namespace report {

inline constexpr std::string_view kCensusUsage =
    "usage: censara\n"
    "       censara --csv  [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --json [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --help | --version\n"
    "\n"
    "Without arguments censara counts what each map of a Heretic WAD holds and appends a text\n"
    "report; everything is asked in its dialogue.\n"
    "\n"
    "With paths it writes the same counts as data on standard output: one row per THINGS lump\n"
    "and chosen skill group, in path order, then directory order, then group order.\n"
    "\n"
    "  --csv          comma-separated values (RFC 4180, LF line ends) with a header row\n"
    "  --json         JSON Lines: one object per row\n"
    "  --skill N      the skill menu's choice, 1 to 7 (default 7):\n"
    "                 1 = 1-2, 2 = 3, 3 = 4-5, 4 = 1-2 and 3, 5 = 3 and 4-5,\n"
    "                 6 = 1-2 and 4-5, 7 = all three groups\n"
    "  --multiplayer  count the multiplayer-only objects too (default: not)\n"
    "  --jobs N       files examined at once (default: the machine's cores); the output is\n"
    "                 the same whatever N\n"
    "  PATH           a WAD file (whatever its name), a zip archive (name ending in .zip:\n"
    "                 every member ending in .wad), or a folder (every file in it and below\n"
    "                 ending in .wad or .zip, any case, in byte order; links to folders are\n"
    "                 not followed)\n"
    "\n"
    "Columns: file (ARCHIVE::MEMBER for a zip member), map (E1M1, MAP01, E1M1 MAP01 or\n"
    "empty), skill (1-2, 3 or 4-5), multiplayer (true/false), coop1 to coop4, deathmatch,\n"
    "GAR ... DSP, GAU ... BGH, CRV ... BKE, health, armor, and from the first LINEDEFS,\n"
    "SECTORS and REJECT lumps after the THINGS lump: exits, secret_exits, crushers,\n"
    "teleporters, movers, secrets, damage_areas, reject_bytes (empty in CSV, null in JSON\n"
    "when the lump is absent).\n"
    "\n"
    "A path that cannot be examined gets one line on standard error and the rest go on.\n"
    "Exit status: 0 when every path was examined, 1 when some could not be, 2 for bad\n"
    "arguments.\n";

struct CensusOptions {
  CensusForm form = CensusForm::Csv;
  CensusChoices choices;
  std::size_t jobs = 1;
  std::vector<std::string> paths;
};

// What the command line asks: a census to run, or a status to end with at once, with the
// text for standard output (--help) or standard error (bad arguments).
struct CensusArguments {
  std::optional<CensusOptions> options;
  int status = 0;
  std::string output;
  std::string error;
};
CensusArguments parseCensusArguments(int argc, const char* const* argv, std::size_t defaultJobs);

// A command line for the census rather than for the dialogue: any arguments other than a
// lone --help or --version.
bool isCensusCommandLine(int argc, const char* const* argv);

// One path of the census, as given or as found in a folder.
struct CensusItem {
  enum class Kind { Wad, Archive, Problem };
  Kind kind = Kind::Wad;
  std::string path;     // the path to open
  std::string shown;    // the path as given or found, for the output
  std::string problem;  // why it cannot be examined (Kind::Problem)
};
std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths);

// Where the census writes.
class CensusStreams {
 public:
  virtual ~CensusStreams() = default;
  // False when standard output cannot take the text.
  virtual bool output(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
  virtual bool outputIsTerminal() = 0;
  virtual bool errorIsTerminal() = 0;
  // The width in columns of the terminal of standard error; 0 when it is not known.
  virtual std::size_t errorColumns() = 0;
};

// Runs the census; returns 0, or 1 when some path could not be examined or standard output
// failed (no further path is examined then).
int runCensus(const CensusOptions& options, CensusStreams& streams);

// main() for a census command line: standard output and standard error.
int censusMain(int argc, const char* const* argv);

}  // namespace report
