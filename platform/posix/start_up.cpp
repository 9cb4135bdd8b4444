// The start-up on POSIX systems: the terminal front end when standard input and output are
// both terminals, else the stream front end with its signals.

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/dos_names.h"
#include "common/program/program.h"
#include "platform/platform.h"

extern char** environ;  // the process environment, as POSIX declares it

namespace platform {

namespace {

// The drive variables of the environment, read once as the program starts; the name rules
// get them as a plain map, so they are tested without touching the environment.
common::DriveMap drivesFromEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.substr(0, common::DriveMap::kVariablePrefix.size()) ==
        common::DriveMap::kVariablePrefix)
      entries.emplace_back(text);
  }
  return common::DriveMap::fromEnvironment(entries);
}

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) {
  keep(std::vector<std::string>(argv, argv + argc));
}

void answerFileSizeLimitAsFullDisk() { ::signal(SIGXFSZ, SIG_IGN); }

int runMain(const common::ProgramInfo& info, int argc, char** argv,
            const common::ProgramBody& body) {
  if (const std::optional<int> status = common::commandLineStatus(info, argc, argv)) return *status;
  std::unique_ptr<common::ConsoleDevice> device;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) device = makeTerminalDevice();
  if (!device) {
    device = makeStreamDevice();
    installStreamSignals();
  }
  std::unique_ptr<common::FileSystem> fileSystem = makeDiskFileSystem(drivesFromEnvironment());
  return common::runStarted(info, *device, *fileSystem, body);
}

}  // namespace platform
