// The stream front end over real descriptors: how a line of input becomes an answer, the
// output bytes, the flush before each read, "Hit any key", SIGINT and a closed output pipe.
// The test front end's scripted lines go through the same rules; its beeps are checked here.

#include "platform/posix/posix.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/answers/stream_input.h"
#include "common/console/console.h"
#include "common/program/failure.h"
#include "testing/fake_device.h"
#include "tests/support/golden.h"

namespace {

using common::ConsoleDevice;
using common::LineInput;

// A file that holds the input bytes, read from the start.
int inputFile(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  const int fd = dup(fileno(file));
  std::fclose(file);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

int outputFile() {
  FILE* file = std::tmpfile();
  const int fd = dup(fileno(file));
  std::fclose(file);
  return fd;
}

std::string contents(int fd) {
  std::string bytes;
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, block, sizeof block, at);
    if (n <= 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
    at += n;
  }
  return bytes;
}

// Every answer until the input ends.
std::vector<std::string> allLines(ConsoleDevice& device) {
  std::vector<std::string> lines;
  for (int guard = 0; guard < 100; ++guard) {
    LineInput line = device.readLine();
    if (line.status == LineInput::Status::EndOfInput) return lines;
    EXPECT_EQ(LineInput::Status::Line, line.status);
    lines.push_back(line.text);
  }
  ADD_FAILURE() << "the input never ended";
  return lines;
}

struct LineCase {
  const char* name;
  std::string input;
  std::vector<std::string> answers;
  int beeps;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const std::string k250(250, 'x');

// clang-format off
const LineCase kLineCases[] = {
    {"LineFeedEnds", "abc\ndef\n", {"abc", "def"}, 0},
    {"CarriageReturnBeforeLineFeedDropped", "abc\r\ndef\r\n", {"abc", "def"}, 0},
    {"LoneCarriageReturnIsAControlByte", "a\rb\n", {"ab"}, 1},
    {"OnlyTheLastOfTwoCarriageReturnsIsSilent", "ab\r\r\n", {"ab"}, 1},
    {"CarriageReturnAtEndOfInput", "ab\r", {"ab"}, 1},
    {"TabToColumnNine", "a\tb\n", {"a       b"}, 0},
    {"TabAtStart", "\t\n", {"        "}, 0},
    {"TabAtMultipleOfEightAddsEight", "12345678\tX\n", {"12345678        X"}, 0},
    {"ControlBytesDroppedWithBeeps",
     std::string("a\x01"
                 "b\x1b[Dc\x7f\0\n",
                 10),
     {"ab[Dc"},
     4},
    // Streamed UTF-8 is read into the code page: é is one byte, the euro sign (which the
    // code page lacks) is dropped with a beep, bytes that are no UTF-8 are kept.
    {"Utf8IntoTheCodePage", "caf\xc3\xa9 \xe2\x95\x94\n", {"caf\x82 \xc9"}, 0},
    {"Utf8TheCodePageLacks",
     "\xe2\x82\xac"
     "5\n",
     {"5"},
     1},
    {"BytesThatAreNoUtf8Kept", "caf\xe9\n\xc3\n", {"caf\xe9", "\xc3"}, 0},
    {"Utf8AtTheLimitIsWholeOrNothing",
     std::string(254, 'x') + "\xc3\xa9\xc3\xa9\n",
     {std::string(254, 'x') + "\x82"},
     1},
    {"EmptyLines", "\n\n", {"", ""}, 0},
    {"LastLineWithoutLineFeed", "one\nlast", {"one", "last"}, 0},
    {"NoInput", "", {}, 0},
    {"LongLineCutAt255WithOneBeep",
     std::string(300, 'x') + "\ny\n",
     {std::string(255, 'x'), "y"},
     1},
    {"Exactly255Fit", std::string(255, 'x') + "\n", {std::string(255, 'x')}, 0},
    {"Exactly255WithCarriageReturn", std::string(255, 'x') + "\r\n", {std::string(255, 'x')}, 0},
    {"OneOver255CutWithOneBeep", std::string(256, 'x') + "\r\n", {std::string(255, 'x')}, 1},
    {"PrintableThenControlByte", "abc\x01\n", {"abc"}, 1},
    {"PrintableThenUtf8", "ab\xc3\xa9\n", {"ab\x82"}, 0},
    // 250 + a Tab's 6 blanks would be 256: the Tab is refused whole, later bytes still fit.
    {"TabThatDoesNotFitIsRefused", k250 + "\tab\n", {k250 + "ab"}, 1},
};
// clang-format on

class StreamLines : public testing::TestWithParam<LineCase> {};

TEST_P(StreamLines, StreamDeviceAnswersAndEcho) {
  const LineCase& c = GetParam();
  const int in = inputFile(c.input);
  const int out = outputFile();
  {
    std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
    EXPECT_EQ(c.answers, allLines(*device));
  }
  // Each answer is echoed as typed (the caller writes the line end); 255 bytes wrap once.
  common::FakeDevice expected = common::FakeDevice::withLines({});
  for (const std::string& answer : c.answers) {
    for (char b : answer) expected.screen().writeCell(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(expected.transcript(), contents(out));
  close(in);
  close(out);
}

TEST_P(StreamLines, FakeLinesAreTakenTheSameWayWithBeeps) {
  const LineCase& c = GetParam();
  // The fake's script is a list of lines, each ended by an LF; split the input likewise.
  std::vector<std::string> script;
  std::string pending;
  for (char b : c.input) {
    if (b == '\n') {
      script.push_back(pending);
      pending.clear();
    } else {
      pending += b;
    }
  }
  if (!pending.empty()) script.push_back(pending);
  common::FakeDevice device = common::FakeDevice::withLines(script);
  EXPECT_EQ(c.answers, allLines(device));
  int beeps = 0;
  for (const common::SoundEvent& sound : device.sounds()) {
    if (sound.kind == common::SoundEvent::Kind::Beep) ++beeps;
  }
  // A last line without its LF gets one from the script, which can only end a dangling CR.
  EXPECT_EQ(c.beeps - (c.input.ends_with("\r") ? 1 : 0), beeps);
}

// Where a line stands in the bytes read must not change how it is taken: the input handed
// over all at once, and one byte a read (so that no line is ever wholly at hand), give the
// same answers and the same beeps.
class ChunkedBytes final : public common::ByteSource {
 public:
  ChunkedBytes(std::string bytes, std::size_t each) : bytes_(std::move(bytes)), each_(each) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size, bool&) override {
    const std::size_t n = std::min({size, each_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t each_;
  std::size_t at_ = 0;
};

TEST_P(StreamLines, OneByteAReadGivesTheSameAnswersAndBeeps) {
  const LineCase& c = GetParam();
  for (std::size_t each : {std::size_t{1}, std::size_t{4096}}) {
    SCOPED_TRACE(each);
    ChunkedBytes source(c.input, each);
    int beeps = 0;
    common::LineCooker cooker(source, [&beeps] { ++beeps; });
    std::vector<std::string> answers;
    for (int guard = 0; guard < 100; ++guard) {
      common::LineCooker::Result line = cooker.nextLine();
      if (line.status == common::LineCooker::Result::Status::EndOfInput) break;
      answers.push_back(line.text);
    }
    EXPECT_EQ(c.answers, answers);
    EXPECT_EQ(c.beeps, beeps);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stream, StreamLines, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& param) {
                           return std::string(param.param.name);
                         });
// clang-format on

TEST(StreamOutput, TranscriptBytesAndFlushBeforeEachRead) {
  const int in = inputFile("ans\n");
  const int out = outputFile();
  {
    std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
    common::Console console(*device);
    console.clearScreen();
    console.printText("Title", common::LineEnd::Yes);
    EXPECT_EQ("", contents(out));  // buffered until a read or the end
    EXPECT_EQ("ans", console.askText("Q"));
    EXPECT_EQ("\fTitle\nQ? ", contents(out));
    console.printText(std::string("\x82\0\x01", 3), common::LineEnd::Yes);
    console.printText(std::string(90, '=') + "\a\x1b[2J", common::LineEnd::Yes);
    console.tone(100, 10);  // makes no sound and adds nothing
  }
  // NUL as a blank, the code 1 glyph, no escape sequence: ESC is shown as its glyph.
  const std::string expected = "\fTitle\nQ? ans\n\xC3\xA9 \xE2\x98\xBA\n" + std::string(80, '=') +
                               "\n" + std::string(10, '=') + "\xE2\x86\x90[2J\n";
  testsupport::expectSameText(expected, contents(out));
  close(in);
  close(out);
}

// A script may answer all at once or, like a person, only once it sees the question: output
// may wait while the next answer is at hand, but never while the program waits for one.
TEST(StreamOutput, TheQuestionGoesOutBeforeAReadThatWaits) {
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  ASSERT_EQ(4, write(pipeEnds[1], "one\n", 4));  // the first answer is given, the next is not
  const int out = outputFile();
  bool sawQuestion = false;
  std::thread answerer([&] {
    for (int i = 0; i < 500 && !sawQuestion; ++i) {
      sawQuestion = contents(out).find("Q2? ") != std::string::npos;
      if (!sawQuestion) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(4, write(pipeEnds[1], "two\n", 4));
  });
  {
    std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(pipeEnds[0], out);
    common::Console console(*device);
    EXPECT_EQ("one", console.askText("Q1"));
    console.printText("between", common::LineEnd::Yes);
    EXPECT_EQ("two", console.askText("Q2"));
  }
  answerer.join();
  EXPECT_TRUE(sawQuestion) << "the second question was not shown while its answer was awaited";
  EXPECT_EQ("Q1? one\nbetween\nQ2? two\n", contents(out));
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  close(out);
}

// Answers that are all at hand give the same output, whenever it goes out.
TEST(StreamOutput, AnswersAtHandGiveTheSameOutput) {
  const int in = inputFile("one\ntwo\nx");
  const int out = outputFile();
  {
    std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
    common::Console console(*device);
    EXPECT_EQ("one", console.askText("Q1"));
    EXPECT_EQ("two", console.askText("Q2"));
    device->screen().writeText("Key");
    EXPECT_TRUE(device->waitForKey());
    device->screen().writeText("End");
    EXPECT_FALSE(device->waitForKey());
  }
  EXPECT_EQ("Q1? one\nQ2? two\nKeyEnd", contents(out));
  close(in);
  close(out);
}

TEST(StreamOutput, HitAnyKeyReadsOneByte) {
  const int in = inputFile("xy\n");
  const int out = outputFile();
  std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
  EXPECT_TRUE(device->waitForKey());
  LineInput line = device->readLine();
  EXPECT_EQ("y", line.text);
  EXPECT_FALSE(device->waitForKey());  // the input has ended: the program goes on
  EXPECT_EQ(LineInput::Status::EndOfInput, device->readLine().status);
  device.reset();
  close(in);
  close(out);
}

TEST(StreamOutput, ClosedOutputPipeDropsOutputAndTheRunGoesOn) {
  platform::installStreamSignals();
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  close(pipeEnds[0]);
  const int in = inputFile("still here\n");
  {
    std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, pipeEnds[1]);
    common::Console console(*device);
    for (int i = 0; i < 2000; ++i) console.printText(std::string(79, 'o'), common::LineEnd::Yes);
    EXPECT_EQ("still here", console.askText("Q"));
  }
  close(in);
  close(pipeEnds[1]);
}

TEST(StreamBreak, SigintIsReportedAndEndsTheNextRead) {
  platform::installStreamSignals();
  const int in = inputFile("k\n");
  const int out = outputFile();
  std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
  EXPECT_FALSE(device->breakRequested());
  raise(SIGINT);
  EXPECT_TRUE(device->breakRequested());
  EXPECT_EQ(LineInput::Status::Break, device->readLine().status);
  // The wait of "Hit any key" after a break takes a fresh key.
  EXPECT_TRUE(device->waitForKey());
  EXPECT_FALSE(device->breakRequested());
  device.reset();
  close(in);
  close(out);
}

TEST(StreamBreak, SigintIgnoredAtTheStartStaysIgnored) {
  // A run started in the background of a script: the user's Ctrl+C is for another job.
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        platform::installStreamSignals();
        const int in = inputFile("k\n");
        const int out = outputFile();
        std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(in, out);
        raise(SIGINT);
        std::exit(device->breakRequested() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(StreamBreak, SigintCutsABlockedReadShortBehindTheTypedText) {
  platform::installStreamSignals();
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  ASSERT_EQ(3, write(pipeEnds[1], "par", 3));  // typed, but no LF yet
  const int out = outputFile();
  std::unique_ptr<ConsoleDevice> device = platform::makeStreamDevice(pipeEnds[0], out);
  common::Console console(*device);
  const pthread_t reader = pthread_self();
  std::thread interrupter([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(reader, SIGINT);
  });
  EXPECT_THROW(console.askText("Q"), common::BreakRequested);
  interrupter.join();
  EXPECT_EQ("Q? par", device->screen().rowText(1).substr(0, 6));
  EXPECT_EQ(7, device->screen().column());
  device.reset();
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  close(out);
}

}  // namespace
