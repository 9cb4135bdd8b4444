#include "common/program/program.h"
#include "viewer/vistaro.h"

int main(int argc, char** argv) {
  common::ProgramArguments arguments(argc, argv);
  return common::runMain(viewer::kVistaro, arguments.count(), arguments.values(),
                         viewer::runVistaro);
}
