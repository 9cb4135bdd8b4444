// The start-up on Windows: the console front end when standard input and output are both
// the console, else the stream front end with Ctrl+C and Ctrl+Break as a break.

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <memory>

#include "common/console/terminal_front_end.h"
#include "common/files/file_system.h"
#include "common/program/program.h"
#include "common/tones/sound_setting.h"
#include "platform/windows/console_port.h"
#include "platform/windows/stream_device.h"
#include "platform/windows/wide_names.h"

namespace common {
namespace {

SteadyClock steadyClock;

// Standard input and output both a console: a file, a pipe or the NUL device fails this.
bool bothStreamsAreConsole() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

// The console front end with its tones: the sound setting is read once, here, as on POSIX
// systems; in a remote desktop session the default is the bell. A scripted dialogue gets the
// stream front end, which makes no sound, so the sound output is not even opened for it: on a
// machine without a sound device, opening it prints the sound system's complaints.
std::unique_ptr<ConsoleDevice> openConsoleDevice() {
  if (!bothStreamsAreConsole()) return nullptr;
  // The sound output opens before the console is taken, as on POSIX systems, so that nothing
  // it may report lands on the screen.
  const char* setting = std::getenv("CENSUS_SOUND");
  const bool remote = GetSystemMetrics(SM_REMOTESESSION) != 0;
  ToneOutput output = chooseToneOutput(setting != nullptr ? setting : "", remote);
  std::unique_ptr<Speaker> speaker;
  if (output == ToneOutput::SoundCard) speaker = platform::windows::makeConsoleSpeaker();
  if (output == ToneOutput::SoundCard && !speaker) output = ToneOutput::Bell;
  std::unique_ptr<TerminalPort> port = platform::windows::openConsolePort();
  if (!port) return nullptr;
  return std::make_unique<TerminalFrontEnd>(std::move(port), steadyClock, output,
                                            std::move(speaker));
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
  for (int i = 0; i < count; ++i) texts.push_back(platform::windows::utf8Text(wide[i]));
  ::LocalFree(wide);
  keep(std::move(texts));
}

int runMain(const ProgramInfo& info, int argc, char** argv, const ProgramBody& body) {
  if (const std::optional<int> status = commandLineStatus(info, argc, argv)) return *status;
  std::unique_ptr<ConsoleDevice> device = openConsoleDevice();
  if (!device) {
    device = platform::windows::makeStreamDevice();
    platform::windows::installStreamBreak();
  }
  std::unique_ptr<FileSystem> fileSystem = makeDiskFileSystem();
  return runStarted(info, *device, *fileSystem, body);
}

}  // namespace common
