// Printing, prompted answers with their refusal display, and the ways an answer can end
// (break, end of input), through the Console over the test front end.

#include "common/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program/failure.h"
#include "testing/fake_device.h"
#include "tests/support/golden.h"

namespace {

using common::Console;
using common::FakeDevice;
using common::Key;
using common::LineEnd;

// The expected dump: the given rows from row 1 (trailing blanks removed, as the dump does),
// every other row empty.
std::string rows(std::vector<std::string> top) {
  // Builds one line for each of the kRows screen rows, with a line feed between rows and none
  // after the last, so a short list still gives a full-height dump to compare.
  std::string text;
  for (int r = 0; r < common::Screen::kRows; ++r) {
    if (r > 0) text += '\n';
    if (r < static_cast<int>(top.size())) {
      std::string row = top[r];
      // For an empty or all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so
      // the whole row is erased.
      row.erase(row.find_last_not_of(' ') + 1);
      text += row;
    }
  }
  return text;
}

// Turns each byte into one character key. No Enter is added, so a caller that wants the answer
// accepted must push it, and the break and end-of-input tests can leave it out.
std::vector<Key> typed(std::string_view text) {
  std::vector<Key> keys;
  // The cast keeps bytes above 127 from becoming negative where char is signed.
  for (char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return keys;
}

TEST(ConsolePrint, PrintedNumberHasOneBlankBehindIt) {
  FakeDevice device = FakeDevice::withLines({});
  Console console(device);
  console.printText("A", LineEnd::No);
  console.printNumber(7.0f, LineEnd::No);
  console.printText("B", LineEnd::No);
  // The 64-bit overload prints all eight digits, while the count on the next line takes the short
  // form 1E+07.
  console.printNumber(std::int64_t{11096488}, LineEnd::No);
  console.printCount(10000000, LineEnd::Yes);  // counters show as the single they were
  console.printNumber(-0.5f, LineEnd::Yes);
  // Two blanks stand before 1E+07: the one behind 11096488 and the one in the sign place of the
  // next number. In -.5 the minus sign takes that place. The dump drops trailing blanks, so the
  // blank behind -.5 is checked through its cell instead.
  testsupport::expectSameText(rows({"A 7 B 11096488  1E+07", "-.5"}), device.screen().dump());
  // The blank of a number printed with a line end is still written.
  EXPECT_EQ('5', device.screen().cell(2, 3));
  EXPECT_EQ(' ', device.screen().cell(2, 4));
  EXPECT_EQ(3, device.screen().row());
}

TEST(ConsolePrint, NumberThatDoesNotFitStartsNextRowWithItsBlank) {
  FakeDevice device = FakeDevice::withLines({});
  Console console(device);
  console.printText(std::string(77, '-'), LineEnd::No);
  console.printNumber(std::int64_t{123}, LineEnd::No);  // " 123 " is 5 bytes, room is 3
  // The number is not split at the edge: columns 78 to 80 stay unused and all five bytes, leading
  // blank included, move to row 2. That leaves the cursor in column 6.
  EXPECT_EQ(" 123 ", device.screen().rowText(2).substr(0, 5));
  EXPECT_EQ(6, device.screen().column());
}

TEST(ConsolePrint, TranscriptHasGlyphsLineFeedsAndFormFeeds) {
  FakeDevice device = FakeDevice::withLines({});
  Console console(device);
  console.clearScreen();
  console.printText("Heretic", LineEnd::Yes);
  // The explicit length 5 is needed because the text holds a NUL, which would otherwise end it.
  // The literal is split before "A" because A is a hex digit and would be read as part of the \x01
  // escape.
  console.printText(std::string("\x82\x01"
                                "A\0B",
                                5),
                    LineEnd::Yes);
  console.printText(
      "Cr\x82"
      "ee",
      LineEnd::Yes);  // a glyph inside a printable run
  // The previous line end left the cursor in column 1, so moving to column 3 appears in the
  // transcript as two blanks.
  console.moveToColumn(3);
  console.printText("x", LineEnd::No);
  // Clearing the screen gives the form feed, bytes 0x82 and 0x01 become UTF-8 glyphs, and NUL
  // becomes a blank. The last text was printed without a line end, so no line feed closes the
  // transcript.
  EXPECT_EQ(
      "\fHeretic\n\xC3\xA9\xE2\x98\xBA"
      "A B\nCr\xC3\xA9"
      "ee\n  x",
      device.transcript());
}

// One scripted dialogue: wholeNumber picks the call under test, and lines are the entries fed to
// it in order, the refused ones first.
struct RefusalCase {
  const char* name;
  bool wholeNumber;
  std::vector<std::string> lines;
  std::vector<std::string> screen;  // rows from row 1 after the answer was accepted
  std::string answer;               // the accepted text, or the number as text
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, ScreenLayoutAndAcceptedAnswer) {
  const RefusalCase& c = GetParam();
  FakeDevice device = FakeDevice::withLines(c.lines);
  Console console(device);
  std::string answer;
  if (c.wholeNumber) {
    // The number is turned into text so that both kinds of question can be compared with the one
    // answer field.
    answer = std::to_string(console.askWholeNumber("ENTER A NUMBER (1 to 7)"));
  } else {
    answer = console.askText("DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)");
  }
  EXPECT_EQ(c.answer, answer);
  // A refusal leaves the refused entry, an empty row, the messages and then the prompt again. For
  // 40000 followed by 5 that makes five rows, so the cursor must end on row 6.
  testsupport::expectSameText(rows(c.screen), device.screen().dump());
  // After the accepted answer the cursor stands on the row below it.
  EXPECT_EQ(static_cast<int>(c.screen.size()) + 1, device.screen().row());
  EXPECT_EQ(1, device.screen().column());
}

// These repeat the prompts passed in the test above plus the "? " that the console adds, so a
// change to either text must be made in both places.
const char* const kYesNo = "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? ";
const char* const kNumber = "ENTER A NUMBER (1 to 7)? ";

// Gives the screen row of a prompt with its echoed entry. Blanks typed at the end may be left out,
// since rows() trims them anyway.
std::string ask(const char* prompt, const std::string& typed) { return prompt + typed; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Console, Refusals,
    testing::Values(
        RefusalCase{"TextWithBlanksAround", false, {"  y  "}, {ask(kYesNo, "  y")}, "y"},
        RefusalCase{"TextWithCommaIsRedone",
                    false,
                    {"y,n", "n"},
                    {ask(kYesNo, "y,n"), "", "Redo from start", ask(kYesNo, "n")},
                    "n"},
        RefusalCase{"QuotedCommaIsKept", false, {"\"a,b\""}, {ask(kYesNo, "\"a,b\"")}, "a,b"},
        RefusalCase{"EmptyTextIsAccepted", false, {""}, {ask(kYesNo, "")}, ""},
        RefusalCase{"NumberPlain", true, {" 3 "}, {ask(kNumber, " 3")}, "3"},
        RefusalCase{"NumberWithInnerBlank", true, {"3 4"}, {ask(kNumber, "3 4")}, "34"},
        RefusalCase{"NumberHalfToEven", true, {"2.5"}, {ask(kNumber, "2.5")}, "2"},
        RefusalCase{"EmptyNumberIsZero", true, {""}, {ask(kNumber, "")}, "0"},
        RefusalCase{"LettersAreRedone",
                    true,
                    {"abc", "7"},
                    {ask(kNumber, "abc"), "", "Redo from start", ask(kNumber, "7")},
                    "7"},
        RefusalCase{"TrailingLetterIsRedone",
                    true,
                    {"3x", "1"},
                    {ask(kNumber, "3x"), "", "Redo from start", ask(kNumber, "1")},
                    "1"},
        RefusalCase{"OverflowIsTold",
                    true,
                    {"40000", "5"},
                    {ask(kNumber, "40000"), "", "Overflow", "Redo from start", ask(kNumber, "5")},
                    "5"},
        RefusalCase{"TypeMismatchIsTold",
                    true,
                    {"2.5%", "4"},
                    {ask(kNumber, "2.5%"), "", "Type mismatch", "Redo from start",
                     ask(kNumber, "4")},
                    "4"},
        RefusalCase{"RedoneTwice",
                    true,
                    {"x", "40000", "6"},
                    {ask(kNumber, "x"), "", "Redo from start", ask(kNumber, "40000"), "",
                     "Overflow", "Redo from start", ask(kNumber, "6")},
                    "6"}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(ConsoleAnswers, PromptEndingInColumn80PutsTheAnswerOnTheNextRow) {
  FakeDevice device = FakeDevice::withLines({"abc"});
  Console console(device);
  EXPECT_EQ("abc", console.askText(std::string(78, 'P')));  // 78 + "? " = 80
  testsupport::expectSameText(rows({std::string(78, 'P') + "? ", "abc"}), device.screen().dump());
  EXPECT_EQ(3, device.screen().row());
  // The wrap after column 80 appears in the transcript as a line feed of its own, before the one
  // that ends the answer.
  EXPECT_EQ(std::string(78, 'P') + "? \nabc\n", device.transcript());
}

TEST(ConsoleAnswers, AnswerOnRow24ScrollsWhenEntered) {
  FakeDevice device = FakeDevice::withLines({"n"});
  Console console(device);
  // Fills rows 1 to 23, so the question is asked on row 24.
  for (int i = 0; i < 23; ++i) console.printText("row", LineEnd::Yes);
  EXPECT_EQ("n", console.askText("Q"));
  // Entering the answer scrolls the screen by one, which moves the question up to row 23 while the
  // cursor stays on row 24. rowText keeps trailing blanks: 4 characters and 76 blanks make 80.
  EXPECT_EQ("Q? n" + std::string(76, ' '), device.screen().rowText(23));
  EXPECT_EQ(24, device.screen().row());
}

TEST(ConsoleAnswers, TypedKeysAreEditedAndEchoedOnce) {
  std::vector<Key> keys = typed("abc");
  keys.push_back(Key::of(Key::Kind::Backspace));
  keys.push_back(Key::character('d'));
  keys.push_back(Key::of(Key::Kind::Home));
  keys.push_back(Key::character('X'));
  keys.push_back(Key::of(Key::Kind::Enter));
  FakeDevice device = FakeDevice::withKeys(keys);
  Console console(device);
  // The keys give abc, then ab after Backspace, then abd. Home returns to the first character and
  // X overwrites the a; inserting it would have given Xabd.
  EXPECT_EQ("Xbd", console.askText("NAME"));
  testsupport::expectSameText(rows({"NAME? Xbd"}), device.screen().dump());
  // The transcript holds the finished answer as a stream would have shown it.
  EXPECT_EQ("NAME? Xbd\n", device.transcript());
}

TEST(ConsoleAnswers, RefusedKeyBeeps) {
  const std::vector<Key> keys{Key::character('a'), Key::of(Key::Kind::Control),
                              Key::of(Key::Kind::Enter)};
  FakeDevice device = FakeDevice::withKeys(keys);
  Console console(device);
  EXPECT_EQ("a", console.askText("Q"));
  // An ASSERT, because the next line indexes the first sound and must not run on an empty list.
  ASSERT_EQ(1u, device.sounds().size());
  EXPECT_EQ(common::SoundEvent::Kind::Beep, device.sounds()[0].kind);
}

TEST(ConsoleEnds, BreakKeyWhileTypingThrowsBreak) {
  std::vector<Key> keys = typed("ab");
  keys.push_back(Key::of(Key::Kind::Break));
  FakeDevice device = FakeDevice::withKeys(keys);
  Console console(device);
  EXPECT_THROW(console.askText("Q"), common::BreakRequested);
  // The typed text stays and the cursor is behind it, where "*Break*" goes.
  EXPECT_EQ("Q? ab", device.screen().dump().substr(0, 5));
  // "Q? " and "ab" fill columns 1 to 5, so no line end was written when the break came.
  EXPECT_EQ(6, device.screen().column());
}

TEST(ConsoleEnds, RequestedBreakStopsEveryOperation) {
  // A line is ready to be read, so the question below can't fail merely for want of input.
  FakeDevice device = FakeDevice::withLines({"x"});
  Console console(device);
  // One request is enough for all five calls: throwing does not use it up.
  device.requestBreak();
  EXPECT_THROW(console.printText("a", LineEnd::No), common::BreakRequested);
  EXPECT_THROW(console.printNumber(1.0f, LineEnd::No), common::BreakRequested);
  EXPECT_THROW(console.moveToColumn(5), common::BreakRequested);
  EXPECT_THROW(console.clearScreen(), common::BreakRequested);
  EXPECT_THROW(console.askText("Q"), common::BreakRequested);
  // Each call throws before it writes anything, so not even the prompt of the question gets out.
  EXPECT_EQ("", device.transcript());
}

TEST(ConsoleEnds, EndOfInputThrowsInputEnded) {
  FakeDevice lines = FakeDevice::withLines({"first"});
  Console console(lines);
  EXPECT_EQ("first", console.askText("A"));
  EXPECT_THROW(console.askText("B"), common::InputEnded);
  // The second prompt is written before the missing input is noticed, and no line feed follows it.
  EXPECT_EQ("A? first\nB? ", lines.transcript());

  FakeDevice keys = FakeDevice::withKeys(typed("par"));  // no Enter before the script ends
  Console keyed(keys);
  // Characters typed without Enter are not taken as an answer when the keys run out.
  EXPECT_THROW(keyed.askWholeNumber("N"), common::InputEnded);
}

TEST(ConsoleEnds, EndProgramThrowsNormalEnd) {
  FakeDevice device = FakeDevice::withLines({});
  Console console(device);
  // Caught by hand rather than with EXPECT_THROW so that the exit status carried by the exception
  // can be checked.
  try {
    console.endProgram();
    FAIL() << "endProgram returned";
  } catch (const common::ProgramEnd& end) {
    EXPECT_EQ(0, end.status);
  }
}

TEST(ConsoleTones, ToneUsesTheDeviceClockAndDoesNotPause) {
  FakeDevice device = FakeDevice::withLines({});
  Console console(device);
  console.printText("warn", LineEnd::No);
  console.tone(100, 10);
  ASSERT_EQ(1u, device.sounds().size());
  EXPECT_EQ(100, device.sounds()[0].hz);
  // The second argument of tone counts clock ticks, so 10 becomes ten times kTick.
  EXPECT_EQ(10 * common::kTick, device.sounds()[0].duration);
  // The sound records how much text came before it: the four bytes of "warn".
  EXPECT_EQ(4u, device.sounds()[0].transcriptOffset);
  // The fake clock has not been made to wait, so the tone's length is recorded without holding up
  // the program.
  EXPECT_EQ(common::Nanoseconds{0}, device.fakeClock().waited());
}

}  // namespace
