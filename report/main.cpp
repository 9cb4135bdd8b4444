#include "platform/platform.h"
#include "report/censara.h"
#include "report/census.h"

int main(int argc, char** argv) {
  if (report::isCensusCommandLine(argc, argv)) return report::censusMain(argc, argv);
  return platform::runMain(report::kCensara, argc, argv, report::runCensara);
}
