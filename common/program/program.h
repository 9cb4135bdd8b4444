#pragma once
// What both programs share around their dialogue: the command line, the choice of front
// end, and the ways out (normal end, failure report, break, end of input).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/console/console_device.h"
#include "common/files/files.h"

namespace common {

// The program's arguments as UTF-8 text, for main to hand on in place of its own. On Windows
// they are read as the wide text the system keeps, since main's own are in the ANSI code page,
// which cannot hold every name; a character that has no UTF-8 form (half of a surrogate pair)
// becomes U+FFFD. Elsewhere they are main's own bytes.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);  // defined by the start-up of each system
  int count() const { return static_cast<int>(texts_.size()); }
  char** values() { return pointers_.data(); }  // count() texts, then a null pointer

 private:
  void keep(std::vector<std::string> texts);

  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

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

// main(), defined by the start-up of each system: the command line, then the console front
// end when standard input and output are both a console (a terminal), else the stream front
// end, on the machine's own file system.
int runMain(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body);

}  // namespace common
