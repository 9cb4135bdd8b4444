// The start-up on Windows: the console front end when standard input and output are both
// the console, else the stream front end with Ctrl+C and Ctrl+Break as a break.

#include <memory>
#include <optional>

#include "common/program/program.h"
#include "platform/platform.h"

namespace platform {

int runMain(const common::ProgramInfo& info, int argc, char** argv,
            const common::ProgramBody& body) {
  if (const std::optional<int> status = common::commandLineStatus(info, argc, argv)) return *status;
  std::unique_ptr<common::ConsoleDevice> device = makeTerminalDevice();
  if (!device) {
    device = makeStreamDevice();
    installStreamSignals();
  }
  std::unique_ptr<common::FileSystem> fileSystem = makeDiskFileSystem();
  return common::runStarted(info, *device, *fileSystem, body);
}

}  // namespace platform
