#pragma once
// What both programs share around their dialogue: the command line, the choice of front
// end, and the ways out (normal end, failure report, break, end of input).

#include <functional>
#include <string_view>

#include "common/console.h"
#include "common/console_device.h"
#include "common/files.h"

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

// main(): --help and --version print and return 0, any other argument returns 2; then
// the terminal front end when standard input and output are both terminals, else the
// stream front end.
int runMain(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body);

}  // namespace common
