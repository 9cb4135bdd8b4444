#pragma once
// The census's command line: its options, their checks and the usage that --help shows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "census/rows.h"

namespace census {

// The whole program's usage, the dialogue's form with the census's: a lone --help shows it
// as well as a --help among census options.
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

}  // namespace census
