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
    "       censara --csv  [OPTION]... PATH...\n"
    "       censara --json [OPTION]... PATH...\n"
    "       censara --html [OPTION]... PATH...\n"
    "       censara --columns | --help | --version\n"
    "\n"
    "Without arguments censara counts what each map of a Heretic WAD holds and appends a text\n"
    "report; everything is asked in its dialogue.\n"
    "\n"
    "With paths it writes the same counts as data on standard output: one row per map and\n"
    "chosen skill group, in path order, then directory order, then group order; or one HTML\n"
    "page of every map's three skill groups side by side.\n"
    "\n"
    "  --csv              comma-separated values (RFC 4180, LF line ends) with a header row\n"
    "  --json             JSON Lines: one object per row\n"
    "  --html             one HTML page: each map's skill groups side by side with a chart,\n"
    "                     and a sortable summary of all maps (no --skill)\n"
    "  --no-header        no header row in CSV\n"
    "  --skill N          the skill menu's choice, 1 to 7 (default 7):\n"
    "                     1 = 1-2, 2 = 3, 3 = 4-5, 4 = 1-2 and 3, 5 = 3 and 4-5,\n"
    "                     6 = 1-2 and 4-5, 7 = all three groups\n"
    "  --multiplayer      count the multiplayer-only objects too (default: not)\n"
    "  --jobs N           files examined at once, at most one per file and per processor the\n"
    "                     process may run on (default: those processors); the output is the\n"
    "                     same whatever N\n"
    "  --files-from FILE  the paths in FILE too, one a line, after those given (- for\n"
    "                     standard input)\n"
    "  -0, --null         the paths in the --files-from FILE end in NUL bytes, not line ends\n"
    "  --columns          the columns as CSV: name, thing type and what each holds\n"
    "  -h, --help         this text\n"
    "  PATH               a file, judged by what it holds whatever its name: a WAD, or a\n"
    "                     zip archive (a pk3 is one), whose members ending in .wad, .zip or\n"
    "                     .pk3 are judged the same way, four archives deep; a folder (every\n"
    "                     file in it and below ending in .wad, .zip or .pk3, any case, in byte\n"
    "                     order; links to folders are not followed); or - for one WAD or zip\n"
    "                     archive on standard input\n"
    "\n"
    "Of a repeated option the last one counts. A map in Hexen or UDMF format, and a WAD with\n"
    "no map, get a note on standard error; a path that cannot be examined, or a directory or\n"
    "lump that reaches past the end of its file, a problem line there, and the rest go on.\n"
    "Exit status: 0 when no problem was met, 1 when some was, 2 for bad arguments, 130, 143\n"
    "or 129 after an interrupt, a request to end or a hang-up (the rows written are whole;\n"
    "an --html census interrupted before its page writes none).\n";

struct CensusOptions {
  CensusForm form = CensusForm::Csv;
  bool header = true;  // CSV only
  CensusChoices choices;
  std::size_t jobs = 1;        // at most; no more workers start than files or processors
  std::size_t processors = 1;  // that the process may run on
  std::vector<std::string> paths;
  std::optional<std::string> filesFrom;  // "-" for standard input
  bool nullSeparated = false;            // the paths of filesFrom end in NUL bytes
};

// What the command line asks: a census to run, or a status to end with at once, with the
// text for standard output (--help, --columns) or standard error (bad arguments).
struct CensusArguments {
  std::optional<CensusOptions> options;
  int status = 0;
  std::string output;
  std::string error;
};
// defaultJobs: the processors the process may run on.
CensusArguments parseCensusArguments(int argc, const char* const* argv, std::size_t defaultJobs);

// A command line for the census rather than for the dialogue: any arguments other than a
// lone --help or --version.
bool isCensusCommandLine(int argc, const char* const* argv);

// The paths of a --files-from list: one a line (a CR before the LF taken away, as lists made
// on Windows have it) or, null-separated, one before each NUL byte; empty ones are skipped.
std::vector<std::string> pathsOfList(std::string_view list, bool nullSeparated);

}  // namespace census
