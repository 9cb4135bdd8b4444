/*
 * Picks one of two programs from the command line, the census or the dialogue, and returns its
 * exit status.
 */
#include "platform/platform.h"
#include "report/censara.h"
#include "report/census.h"

int main(int argc, char** argv) {
  platform::ProgramArguments arguments(argc, argv);
  // `censara --help --csv` has a count of 3, so the census parser answers it; a lone --help goes
  // on to runMain.
  if (report::isCensusCommandLine(arguments.count(), arguments.values()))
    return report::censusMain(arguments.count(), arguments.values());
  return platform::runMain(report::kCensara, arguments.count(), arguments.values(),
                           report::runCensara);
}
