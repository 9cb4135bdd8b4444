#pragma once
// What both programs share around their dialogue: the command line, the run on a front end,
// and the ways out (normal end, failure report, break, end of input). main() itself, which
// picks the front end, is each system's (platform/platform.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/console/console_device.h"
#include "common/files/files.h"

namespace common {

struct ProgramInfo {
  std::string_view name;   // "censara"; also the failure report's module name
  std::string_view title;  // "Heretic version of CENSARA"
  std::string_view usage;  // shown by --help
};

// The program's body runs with these; it ends by returning, by endProgram, or by an
// exception of failure.h.
using ProgramBody = std::function<void(Console&, Files&)>;

// Runs a body on a given device and file system, with the failure report and every way
// out; returns the exit status (0, 1 after a failure report, 130 after a break, 3 when
// the input ended).
int runOnDevice(const ProgramInfo& info, ConsoleDevice& device, FileSystem& fileSystem,
                const ProgramBody& body);

// The command line: --help and --version print and give 0, any other argument gives 2 after
// the usage line; nullopt when there is no argument and the program is to run.
std::optional<int> commandLineStatus(const ProgramInfo& info, int argc, char** argv);

// runOnDevice on the front end that the start-up opened, which is handed back on every way
// out; an unexpected exception is told on standard error and gives 1.
int runStarted(const ProgramInfo& info, ConsoleDevice& device, FileSystem& fileSystem,
               const ProgramBody& body);

}  // namespace common
