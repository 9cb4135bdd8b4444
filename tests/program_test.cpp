// The program runner: every way out with its screen and exit status (normal end, failure
// report, break, end of input), files closed and tones cut off before any wait, and the
// command line.

#include "common/program/program.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/program/failure.h"
#include "platform/platform.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/forwarding_file.h"
#include "tests/support/golden.h"

namespace {

using common::Console;
using common::FakeDevice;
using common::Files;
using common::Key;
using common::LineEnd;

const common::ProgramInfo kInfo{"censara", "Heretic version of CENSARA", "usage: censara\n"};

// A file system that counts the files it has open, so a test can tell whether they were
// closed before the program waited for a key.
class CountingFileSystem final : public common::FileSystem {
 public:
  std::unique_ptr<common::OpenFile> open(std::string_view name, common::Access access,
                                         common::Fault& fault) override {
    std::unique_ptr<common::OpenFile> file = inner.open(name, access, fault);
    if (!file) return nullptr;
    return std::make_unique<Counted>(std::move(file), openCount);
  }

  common::MemoryFileSystem inner;
  int openCount = 0;

 private:
  class Counted final : public testsupport::ForwardingFile {
   public:
    Counted(std::unique_ptr<common::OpenFile> file, int& count)
        : ForwardingFile(std::move(file)), count_(count) {
      ++count_;
    }
    ~Counted() override { --count_; }

   private:
    int& count_;
  };
};

// The test front end, with a note of what was still open and sounding at each wait for a key.
class ObservedDevice final : public common::ConsoleDevice {
 public:
  ObservedDevice(FakeDevice fake, CountingFileSystem& files)
      : fake_(std::move(fake)), files_(files) {}

  common::Screen& screen() override { return fake_.screen(); }
  common::LineInput readLine() override { return fake_.readLine(); }
  bool waitForKey() override {
    openAtWait.push_back(files_.openCount);
    cutBeforeWait.push_back(!fake_.sounds().empty() && fake_.sounds().back().cutOff);
    discardedBeforeWait.push_back(discarded_);
    discarded_ = false;
    return fake_.waitForKey();
  }
  void discardTypeAhead() override {
    discarded_ = true;
    fake_.discardTypeAhead();
  }
  void beep() override { fake_.beep(); }
  bool breakRequested() override { return fake_.breakRequested(); }
  common::Clock& clock() override { return fake_.clock(); }
  common::Speaker& speaker() override { return fake_.speaker(); }
  common::Tones::Timing toneTiming() const override { return fake_.toneTiming(); }

  FakeDevice& fake() { return fake_; }
  std::vector<int> openAtWait;
  std::vector<bool> cutBeforeWait;
  std::vector<bool> discardedBeforeWait;

 private:
  bool discarded_ = false;
  FakeDevice fake_;
  CountingFileSystem& files_;
};

std::string rows(std::vector<std::string> top) {
  std::string text;
  for (int r = 0; r < common::Screen::kRows; ++r) {
    if (r > 0) text += '\n';
    if (r < static_cast<int>(top.size())) text += top[r];
  }
  return text;
}

const char* const kHit = "Hit any key to return to system";

struct ExitCase {
  const char* name;
  std::function<FakeDevice()> device;
  std::function<void(Console&, Files&, FakeDevice&)> body;
  int status;
  std::vector<std::string> screen;
  int waits;          // waits for a key (each after the files were closed and the tone cut)
  std::string error;  // on standard error
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

void openReport(Files& files) {
  files.openFile("REPORT.TXT", 2, common::Access::ReadWrite);
  const std::uint8_t byte = 'x';
  files.writeBytesAt(2, 1, std::span(&byte, 1));
}

std::vector<Key> typedThenBreak(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  keys.push_back(Key::of(Key::Kind::Break));
  return keys;
}

// clang-format off
const ExitCase kExitCases[] = {
    {"BodyReturns",
     [] { return FakeDevice::withLines({}); },
     [](Console& c, Files& f, FakeDevice&) {
       openReport(f);
       c.printText("done", LineEnd::Yes);
     },
     0,
     {"done"},
     0,
     ""},
    {"EndProgramShowsNothingMore",
     [] { return FakeDevice::withLines({"spare"}); },
     [](Console& c, Files& f, FakeDevice&) {
       openReport(f);
       c.printText("bye", LineEnd::No);
       c.tone(100, 20);
       c.endProgram();
     },
     0,
     {"bye"},
     0,
     ""},
    // From column 1 the first line end of the report leaves an empty row.
    {"FailureReportFromColumnOne",
     [] { return FakeDevice::withLines({}); },
     [](Console& c, Files& f, FakeDevice&) {
       openReport(f);
       c.printText("abc", LineEnd::Yes);
       c.tone(100, 10);
       throw common::Failure(common::Fault::PathNotFound, {common::Operation::OpenFile, 2});
     },
     1,
     {"abc", "", "Path not found in module CENSARA  at address 0A01:0002", "", kHit},
     1,
     ""},
    {"FailureReportBehindText",
     [] { return FakeDevice::withLines({"k"}); },
     [](Console& c, Files&, FakeDevice&) {
       c.printText("abc", LineEnd::No);
       throw common::Failure(common::Fault::DiskFull, {common::Operation::WriteBytes, 2});
     },
     1,
     {"abc", "Disk full in module CENSARA  at address 0A04:0002", "", kHit},
     1,
     ""},
    // A real refusal of the file layer: the folder of the name does not exist.
    {"FailureOfAnOpen",
     [] { return FakeDevice::withLines({}); },
     [](Console&, Files& f, FakeDevice&) {
       f.openFile("NOWHERE/REPORT.TXT", 2, common::Access::ReadWrite);
     },
     1,
     {"", "Path not found in module CENSARA  at address 0A01:0002", "", kHit},
     1,
     ""},
    {"BreakWhileTyping",
     [] { return FakeDevice::withKeys(typedThenBreak("ab")); },
     [](Console& c, Files& f, FakeDevice&) {
       openReport(f);
       c.tone(100, 10);
       c.askText("FILE NAME");
     },
     130,
     {"FILE NAME? ab*Break*", kHit},
     1,
     ""},
    {"BreakAtAPrint",
     [] { return FakeDevice::withLines({}); },
     [](Console& c, Files&, FakeDevice& d) {
       c.printText("E1M1", LineEnd::Yes);
       d.requestBreak();
       c.printText("E1M2", LineEnd::Yes);
     },
     130,
     {"E1M1", "*Break*", kHit},
     1,
     ""},
    {"InputEndsAtAQuestion",
     [] { return FakeDevice::withLines({"first"}); },
     [](Console& c, Files& f, FakeDevice&) {
       openReport(f);
       c.tone(100, 10);
       c.askText("ONE");
       c.askText("TWO");
     },
     3,
     {"ONE? first", "TWO?"},
     0,
     "censara: standard input ended\n"},
};
// clang-format on

class WaysOut : public testing::TestWithParam<ExitCase> {};

TEST_P(WaysOut, StatusScreenAndOrder) {
  const ExitCase& c = GetParam();
  CountingFileSystem files;
  ObservedDevice device(c.device(), files);
  testing::internal::CaptureStderr();
  const int status = common::runOnDevice(
      kInfo, device, files,
      [&](Console& console, Files& opened) { c.body(console, opened, device.fake()); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.status, status);
  testsupport::expectSameText(rows(c.screen), device.screen().dump());
  EXPECT_EQ(c.error, error);
  ASSERT_EQ(static_cast<std::size_t>(c.waits), device.openAtWait.size());
  for (std::size_t i = 0; i < device.openAtWait.size(); ++i) {
    EXPECT_EQ(0, device.openAtWait[i]) << "a file was still open at the wait for a key";
    // Keys typed ahead are thrown away before the wait.
    EXPECT_TRUE(device.discardedBeforeWait[i]);
    if (!device.fake().sounds().empty()) {
      EXPECT_TRUE(device.cutBeforeWait[i]) << "a tone still sounded at the wait for a key";
    }
  }
  EXPECT_EQ(0, files.openCount);
  for (const common::SoundEvent& sound : device.fake().sounds()) {
    if (sound.kind == common::SoundEvent::Kind::Tone) {
      EXPECT_TRUE(sound.cutOff);
    }
  }
  // The screen is left on the row below the last one written.
  if (c.waits > 0) {
    EXPECT_EQ(static_cast<int>(c.screen.size()) + 1, device.screen().row());
    EXPECT_EQ(1, device.screen().column());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Program, WaysOut, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase>& param) {
                           return std::string(param.param.name);
                         });
// clang-format on

TEST(FailureReport, InputEndedShowsNothingMoreThanThePrompt) {
  CountingFileSystem files;
  FakeDevice device = FakeDevice::withLines({});
  testing::internal::CaptureStderr();
  const int status = common::runOnDevice(kInfo, device, files, [](Console& console, Files&) {
    console.clearScreen();
    console.askText("Q");
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(3, status);
  EXPECT_EQ("\fQ? ", device.transcript());
}

// A front end that notes on standard error the moment it is handed back, so the order of
// the hand-back and the runner's own message shows in one stream.
class MarkedRestoreDevice final : public common::ConsoleDevice {
 public:
  explicit MarkedRestoreDevice(FakeDevice fake) : fake_(std::move(fake)) {}
  common::Screen& screen() override { return fake_.screen(); }
  common::LineInput readLine() override { return fake_.readLine(); }
  bool waitForKey() override { return fake_.waitForKey(); }
  void discardTypeAhead() override { fake_.discardTypeAhead(); }
  void beep() override { fake_.beep(); }
  bool breakRequested() override { return fake_.breakRequested(); }
  common::Clock& clock() override { return fake_.clock(); }
  common::Speaker& speaker() override { return fake_.speaker(); }
  common::Tones::Timing toneTiming() const override { return fake_.toneTiming(); }
  void restore() override {
    std::fputs("[handed back]", stderr);
    std::fflush(stderr);
  }

 private:
  FakeDevice fake_;
};

// On a terminal the message must come after the terminal is back in its own modes with the
// cursor below the last screen; written before, it would land in the middle of the screen.
TEST(FailureReport, InputEndedMessageComesAfterTheHandBack) {
  CountingFileSystem files;
  MarkedRestoreDevice device(FakeDevice::withLines({}));
  testing::internal::CaptureStderr();
  const int status = common::runOnDevice(kInfo, device, files,
                                         [](Console& console, Files&) { console.askText("Q"); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(3, status);
  EXPECT_EQ("[handed back]censara: standard input ended\n", error);
}

struct ModuleCase {
  const char* program;
  const char* module;
};

class ModuleNames : public testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleNames, UpperCasedInAFieldOfEight) {
  const common::ProgramInfo info{GetParam().program, "", ""};
  CountingFileSystem files;
  FakeDevice device = FakeDevice::withLines({});
  common::runOnDevice(info, device, files, [](Console&, Files&) {
    throw common::Failure(common::Fault::BadFileName, {common::Operation::OpenFile, 4});
  });
  EXPECT_EQ(std::string("Bad file name in module ") + GetParam().module + " at address 0A01:0004",
            device.screen().dump().substr(1, device.screen().dump().find('\n', 1) - 1));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Program, ModuleNames,
                         testing::Values(ModuleCase{"vistaro", "VISTARO "},
                                         ModuleCase{"abcdefghij", "ABCDEFGH"},
                                         ModuleCase{"x-1", "X-1     "}));
// clang-format on

// --- the command line and the choice of front end -------------------------------------

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult runWithArguments(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  std::string name = "censara";
  argv.push_back(name.data());
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = platform::runMain(
      kInfo, static_cast<int>(argv.size()) - 1, argv.data(),
      [](Console& console, Files&) { console.printText("the body ran", LineEnd::Yes); });
  RunResult run{status, testing::internal::GetCapturedStdout(),
                testing::internal::GetCapturedStderr()};
  return run;
}

struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  std::string out;
  std::string err;
};

class Arguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, StatusAndOutput) {
  const RunResult run = runWithArguments(GetParam().arguments);
  EXPECT_EQ(GetParam().status, run.status);
  EXPECT_EQ(GetParam().out, run.out);
  EXPECT_EQ(GetParam().err, run.err);
}

const std::string kUsageLine = "usage: censara [--help | --version]\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Program, Arguments,
    testing::Values(ArgumentCase{{"--version"}, 0, std::string("censara ") + CENSUS_VERSION + "\n", ""},
                    ArgumentCase{{"--help"}, 0, "usage: censara\n", ""},
                    ArgumentCase{{"-h"}, 2, "", kUsageLine},
                    ArgumentCase{{"REPORT.TXT"}, 2, "", kUsageLine},
                    ArgumentCase{{""}, 2, "", kUsageLine},
                    ArgumentCase{{"--help", "--version"}, 2, "", kUsageLine},
                    ArgumentCase{{"--version", "x"}, 2, "", kUsageLine}));
// clang-format on

#ifndef _WIN32  // runs over the POSIX descriptors; on Windows whole runs of the .exe files do
// Standard input and output taken from files for the length of one run.
class RedirectedRun {
 public:
  explicit RedirectedRun(const std::string& input) {
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    lseek(fileno(in), 0, SEEK_SET);
    dup2(fileno(in), STDIN_FILENO);
    std::fclose(in);
    FILE* out = std::tmpfile();
    out_ = dup(fileno(out));
    dup2(fileno(out), STDOUT_FILENO);
    std::fclose(out);
  }

  // Puts the descriptors back and returns what the run wrote to standard output.
  std::string finish() {
    std::fflush(stdout);
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    std::string bytes;
    char block[4096];
    for (off_t at = 0;;) {
      const ssize_t n = pread(out_, block, sizeof block, at);
      if (n <= 0) break;
      bytes.append(block, static_cast<std::size_t>(n));
      at += n;
    }
    close(out_);
    return bytes;
  }

 private:
  int savedIn_ = -1;
  int savedOut_ = -1;
  int out_ = -1;
};

int runDialogue() {
  char name[] = "censara";
  char* argv[] = {name, nullptr};
  return platform::runMain(kInfo, 1, argv, [](Console& console, Files&) {
    console.clearScreen();
    const std::string answer = console.askText("Q");
    console.printText("got " + answer, LineEnd::Yes);
  });
}

TEST(RunMain, WithoutATerminalTheStreamFrontEndRuns) {
  RedirectedRun redirected("hello\n");
  const int status = runDialogue();
  const std::string out = redirected.finish();
  EXPECT_EQ(0, status);
  EXPECT_EQ("\fQ? hello\ngot hello\n", out);
}

// Standard output and standard error into one file: what a user sees when both go to the
// same place. The screen output stands in front of the message.
TEST(RunMain, InputEndedMessageFollowsTheScreenOutput) {
  RedirectedRun redirected("");
  std::fflush(stderr);
  const int savedError = dup(STDERR_FILENO);
  dup2(STDOUT_FILENO, STDERR_FILENO);
  const int status = runDialogue();
  std::fflush(stderr);
  dup2(savedError, STDERR_FILENO);
  close(savedError);
  const std::string both = redirected.finish();
  EXPECT_EQ(3, status);
  EXPECT_EQ("\fQ? censara: standard input ended\n", both);
}

TEST(RunMain, InputEndingAtAQuestionExitsWithThree) {
  RedirectedRun redirected("");
  testing::internal::CaptureStderr();
  const int status = runDialogue();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = redirected.finish();
  EXPECT_EQ(3, status);
  EXPECT_EQ("\fQ? ", out);
  EXPECT_EQ("censara: standard input ended\n", err);
}
#endif

}  // namespace
