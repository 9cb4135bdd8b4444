#include "common/program/program.h"
#include "report/censara.h"
#include "report/census.h"

int main(int argc, char** argv) {
  common::ProgramArguments arguments(argc, argv);
  if (report::isCensusCommandLine(arguments.count(), arguments.values()))
    return report::censusMain(arguments.count(), arguments.values());
  return common::runMain(report::kCensara, arguments.count(), arguments.values(),
                         report::runCensara);
}
