// The start-up on POSIX systems: the terminal front end when standard input and output are
// both terminals, else the stream front end with its signals.

#include <unistd.h>

#include <memory>

#include "common/file_system.h"
#include "common/program.h"
#include "platform/posix/stream_device.h"
#include "platform/posix/terminal_device.h"

namespace common {

int runMain(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body) {
  if (const std::optional<int> status = commandLineStatus(info, argc, argv)) return *status;
  std::unique_ptr<ConsoleDevice> device;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) device = makeTerminalDevice();
  if (!device) {
    device = makeStreamDevice(STDIN_FILENO, STDOUT_FILENO);
    installStreamSignals();
  }
  std::unique_ptr<FileSystem> fileSystem = makeDiskFileSystem();
  return runStarted(info, *device, *fileSystem, body);
}

}  // namespace common
