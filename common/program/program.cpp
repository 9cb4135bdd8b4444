#include "common/program/program.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/program/failure.h"

namespace common {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The failure report names the module by the program's name, upper-cased in a field of eight.
std::string moduleName(std::string_view name) {
  std::string module(name.substr(0, 8));
  for (char& c : module) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  module.resize(8, ' ');
  return module;
}

void writeError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Files are closed and a sounding tone is cut off on every way out. Closing can itself fail
// (a file system that refuses to flush); that failure is returned so it is reported.
std::optional<Failure> finish(Files& files, Console& console) {
  console.tones().cutOff();
  try {
    files.closeAll();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

void waitAndLeave(ConsoleDevice& device) {
  Screen& screen = device.screen();
  screen.lineEnd();
  screen.writeText(kHitAnyKey);
  device.discardTypeAhead();
  device.refresh();
  device.waitForKey();
  screen.lineEnd();
  device.refresh();
}

int failureReport(const ProgramInfo& info, ConsoleDevice& device, Files& files, Console& console,
                  const Failure& failure) {
  Screen& screen = device.screen();
  screen.lineEnd();
  screen.writeText(faultMessage(failure.fault()));
  screen.writeText(" in module ");
  screen.writeText(moduleName(info.name));
  screen.writeText(" at address ");
  screen.writeText(locationText(failure.where()));
  screen.lineEnd();
  // A second failure while closing adds nothing the user could act on; the first one stands.
  (void)finish(files, console);
  waitAndLeave(device);
  return 1;
}

}  // namespace

int runOnDevice(const ProgramInfo& info, ConsoleDevice& device, FileSystem& fileSystem,
                const ProgramBody& body) {
  Files files(fileSystem);
  Console console(device);
  int status = 0;
  std::optional<Failure> failure;
  try {
    body(console, files);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const Failure& caught) {
    failure = caught;
  } catch (const BreakRequested&) {
    // Asked before the wait below answers the break and forgets which signal brought it.
    const int breakStatus = device.breakStatus();
    device.discardTypeAhead();
    device.screen().writeText("*Break*");
    (void)finish(files, console);
    waitAndLeave(device);
    return breakStatus;
  } catch (const InputEnded&) {
    (void)finish(files, console);
    // The screen output goes out first, so the message stands below it.
    device.restore();
    writeError(std::string(info.name) + ": standard input ended\n");
    return 3;
  } catch (...) {
    (void)finish(files, console);
    throw;
  }
  if (!failure) {
    // The report file is only safe once it is closed: a failure there is not a normal end.
    failure = finish(files, console);
    if (!failure) {
      device.refresh();
      return status;
    }
  }
  return failureReport(info, device, files, console, *failure);
}

std::optional<int> commandLineStatus(const ProgramInfo& info, int argc, char** argv) {
  const std::string usageLine = "usage: " + std::string(info.name) + " [--help | --version]\n";
  if (argc <= 1) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    std::string text(info.usage.empty() ? std::string_view(usageLine) : info.usage);
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && argument == "--version") {
    std::printf("%.*s %s\n", static_cast<int>(info.name.size()), info.name.data(), CENSUS_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  writeError(usageLine);
  return 2;
}

int runStarted(const ProgramInfo& info, ConsoleDevice& device, FileSystem& fileSystem,
               const ProgramBody& body) {
  // The device is handed back on every way out, an unexpected exception included.
  struct Restore {
    ConsoleDevice& device;
    ~Restore() { device.restore(); }
  } restore{device};
  try {
    return runOnDevice(info, device, fileSystem, body);
  } catch (const std::exception& error) {
    device.restore();
    writeError(std::string(info.name) + ": " + error.what() + "\n");
    return 1;
  } catch (...) {
    device.restore();
    writeError(std::string(info.name) + ": unexpected failure\n");
    return 1;
  }
}

}  // namespace common
