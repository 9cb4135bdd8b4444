/*
 * Hands the viewer's dialogue and arguments to runMain, whose result becomes the exit status.
 */
#include "platform/platform.h"
#include "viewer/vistaro.h"

int main(int argc, char** argv) {
  platform::ProgramArguments arguments(argc, argv);
  return platform::runMain(viewer::kVistaro, arguments.count(), arguments.values(),
                           viewer::runVistaro);
}
