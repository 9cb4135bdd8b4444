// censara: without arguments (or with a lone --help or --version) the dialogue that appends a
// text report; with paths the census, which writes the same counts as data.

#include "census/census.h"
#include "common/program/program.h"
#include "platform/platform.h"
#include "report/censara.h"

int main(int argc, char** argv) {
  platform::answerFileSizeLimitAsFullDisk();
  platform::ProgramArguments arguments(argc, argv);
  if (census::isCensusCommandLine(arguments.count(), arguments.values()))
    return census::censusMain(arguments.count(), arguments.values());
  // A lone --help shows the whole program's usage, the census's forms with the dialogue's.
  common::ProgramInfo censara = report::kCensara;
  censara.usage = census::kCensusUsage;
  return platform::runMain(censara, arguments.count(), arguments.values(), report::runCensara);
}
