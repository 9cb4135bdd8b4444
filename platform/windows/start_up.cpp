// The start-up on Windows: the console front end when standard input and output are both
// the console, else the stream front end with Ctrl+C and Ctrl+Break as a break.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/windows_names.h"
#include "common/program/program.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Standard input and output both a console: a file, a pipe or the NUL device fails this.
// A scripted dialogue gets the stream front end, which makes no sound, so the sound output
// is not even opened for it: on a machine without a sound device, opening it prints the
// sound system's complaints.
bool bothStreamsAreConsole() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

}  // namespace

// main's own arguments serve only when the system's wide ones cannot be had.
ProgramArguments::ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    keep(std::vector<std::string>(argv, argv + argc));
    return;
  }
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    // wchar_t holds one UTF-16 unit on Windows.
    const std::wstring_view argument(wide[i]);
    const std::u16string units(argument.begin(), argument.end());
    // "/?" asks a Windows program for its usage; no file can be named so ("?" is no letter
    // of a name).
    texts.push_back(i > 0 && argument == L"/?" ? "--help" : common::utf8Text(units));
  }
  ::LocalFree(wide);
  keep(std::move(texts));
}

// Windows has no signal for it: a write over a quota fails as a full disk does.
void answerFileSizeLimitAsFullDisk() {}

int runMain(const common::ProgramInfo& info, int argc, char** argv,
            const common::ProgramBody& body) {
  // The usage, the version and the failure report end their lines in LF alone, as on every
  // other system; the stream front end writes to the handle itself.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (const std::optional<int> status = common::commandLineStatus(info, argc, argv)) return *status;
  std::unique_ptr<common::ConsoleDevice> device;
  if (bothStreamsAreConsole()) device = makeTerminalDevice();
  if (!device) {
    device = makeStreamDevice();
    installStreamSignals();
  }
  std::unique_ptr<common::FileSystem> fileSystem = makeDiskFileSystem();
  return common::runStarted(info, *device, *fileSystem, body);
}

}  // namespace platform
