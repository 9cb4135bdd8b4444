// The start-up on Windows: the console front end when standard input and output are both
// the console, else the stream front end with Ctrl+C and Ctrl+Break as a break.

#include <memory>

#include "common/file_system.h"
#include "common/program.h"
#include "common/terminal_front_end.h"
#include "platform/windows/console_port.h"
#include "platform/windows/stream_device.h"

namespace common {

int runMain(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body) {
  if (const std::optional<int> status = commandLineStatus(info, argc, argv)) return *status;
  static SteadyClock steadyClock;
  std::unique_ptr<ConsoleDevice> device;
  if (std::unique_ptr<TerminalPort> port = platform::windows::openConsolePort())
    device = std::make_unique<TerminalFrontEnd>(std::move(port), steadyClock,
                                                platform::windows::makeConsoleSpeaker());
  if (!device) {
    device = platform::windows::makeStreamDevice();
    platform::windows::installStreamBreak();
  }
  std::unique_ptr<FileSystem> fileSystem = makeDiskFileSystem();
  return runStarted(info, *device, *fileSystem, body);
}

}  // namespace common
