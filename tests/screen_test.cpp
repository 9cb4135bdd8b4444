// The layout rules of the screen model and the redrawing of an answer being edited.

#include "common/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/answers/answer_echo.h"
#include "common/screen/printed_lines.h"
#include "common/screen/transcript.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "tests/support/golden.h"

namespace {

using common::AnswerEcho;
using common::Screen;

// What the listener heard, as a stream transcript would read before the glyph table: cells as
// their bytes, '\n' for a move down, '\f' for a clear, '\a' for a beep.
class EventLog final : public common::ScreenListener {
 public:
  void cellWritten(std::uint8_t byte) override { events += static_cast<char>(byte); }
  void movedDown() override { events += '\n'; }
  void cleared() override { events += '\f'; }
  void beeped() override { events += '\a'; }
  std::string events;
};

// The same log, told of runs of cells at once, as the stream transcript is.
class RunLog final : public common::ScreenListener {
 public:
  bool takesRuns() const override { return true; }
  void cellWritten(std::uint8_t byte) override { events += static_cast<char>(byte); }
  void cellsWritten(std::string_view bytes) override {
    events += '[';
    events += bytes;
    events += ']';
  }
  void movedDown() override { events += '\n'; }
  void cleared() override { events += '\f'; }
  void beeped() override { events += '\a'; }
  // The events with the run marks taken out.
  std::string flat() const {
    std::string text;
    for (char c : events)
      if (c != '[' && c != ']') text += c;
    return text;
  }
  std::string events;
};

// Two screens, one written the general way and one a faster way, hold the same cells and
// cursor, and their listeners heard the same text.
void expectSameScreens(const Screen& general, const Screen& plain, const RunLog& generalRuns,
                       const RunLog& plainRuns) {
  testsupport::expectSameText(general.dump(), plain.dump());
  EXPECT_EQ(general.row(), plain.row());
  EXPECT_EQ(general.column(), plain.column());
  EXPECT_EQ(generalRuns.flat(), plainRuns.flat());
}

// The expected dump: the given rows from row 1, every other row empty.
std::string rows(std::vector<std::string> top) {
  std::string text;
  for (int r = 0; r < Screen::kRows; ++r) {
    if (r > 0) text += '\n';
    if (r < static_cast<int>(top.size())) text += top[r];
  }
  return text;
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

struct PrintCase {
  const char* name;
  std::function<void(Screen&)> steps;
  std::vector<std::string> top;  // rows from row 1, trailing blanks removed
  int row;
  int column;
  std::string events;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintRules : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintRules, RowsCursorAndEvents) {
  const PrintCase& c = GetParam();
  Screen screen;
  EventLog log;
  screen.setListener(&log);
  c.steps(screen);
  testsupport::expectSameText(rows(c.top), screen.dump());
  EXPECT_EQ(c.row, screen.row());
  EXPECT_EQ(c.column, screen.column());
  EXPECT_EQ(c.events, log.events);
}

// A listener that takes runs sees the same screen and hears the same events, and no run
// reaches past the end of a row.
TEST_P(PrintRules, RunsOfCellsGiveTheSame) {
  const PrintCase& c = GetParam();
  Screen screen;
  RunLog log;
  screen.setListener(&log);
  c.steps(screen);
  testsupport::expectSameText(rows(c.top), screen.dump());
  EXPECT_EQ(c.row, screen.row());
  EXPECT_EQ(c.column, screen.column());
  EXPECT_EQ(c.events, log.flat());
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    if (log.events[i] == '[') open = i;
    if (log.events[i] == ']') {
      EXPECT_LE(i - open - 1, static_cast<std::size_t>(Screen::kColumns)) << log.events;
    }
  }
}

const std::string k75 = repeat('a', 75);
const std::string k80 = repeat('a', 80);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Screen, PrintRules,
    testing::Values(
        PrintCase{"ItemWithoutLineEnd", [](Screen& s) { s.printItem("hello", false); },
                  {"hello"}, 1, 6, "hello"},
        PrintCase{"ItemWithLineEnd", [](Screen& s) { s.printItem("hello", true); },
                  {"hello"}, 2, 1, "hello\n"},
        PrintCase{"EmptyItemWithLineEndLeavesEmptyRow",
                  [](Screen& s) {
                    s.printItem("", true);
                    s.printItem("x", false);
                  },
                  {"", "x"}, 2, 2, "\nx"},
        // 75 bytes leave room 5; 6 bytes do not fit, so they start on the next row.
        PrintCase{"ItemThatDoesNotFitStartsNextRow",
                  [](Screen& s) {
                    s.printItem(k75, false);
                    s.printItem("123456", false);
                  },
                  {k75, "123456"}, 2, 7, k75 + "\n123456"},
        // 75 + 5 = 80 exactly: the row is full and the cursor stands past its end.
        PrintCase{"ItemThatFillsTheRowExactly",
                  [](Screen& s) {
                    s.printItem(k75, false);
                    s.printItem("12345", false);
                  },
                  {k75 + "12345"}, 1, 81, k75 + "12345"},
        PrintCase{"FullRowThenLineEndMovesDownOnce", [](Screen& s) { s.printItem(k80, true); },
                  {k80}, 2, 1, k80 + "\n"},
        PrintCase{"FullRowThenNextItemMovesDownOnce",
                  [](Screen& s) {
                    s.printItem(k80, false);
                    s.printItem("x", false);
                  },
                  {k80, "x"}, 2, 2, k80 + "\nx"},
        PrintCase{"EmptyItemFitsBehindFullRow",
                  [](Screen& s) {
                    s.printItem(k80, false);
                    s.printItem("", false);
                  },
                  {k80}, 1, 81, k80},
        PrintCase{"LongItemFromColumnOneRunsOn",
                  [](Screen& s) { s.printItem(repeat('b', 100), false); },
                  {repeat('b', 80), repeat('b', 20)}, 2, 21,
                  repeat('b', 80) + "\n" + repeat('b', 20)},
        // 76 bytes leave room 4; the item is 5 bytes because the four beeps count too.
        PrintCase{"RoomCheckCountsActingCodes",
                  [](Screen& s) {
                    s.printItem(repeat('a', 76), false);
                    s.printItem("x\a\a\a\a", false);
                  },
                  {repeat('a', 76), "x"}, 2, 2, repeat('a', 76) + "\nx\a\a\a\a"},
        PrintCase{"NulBytesTakeEmptyCells",
                  [](Screen& s) { s.printItem(std::string("E1M1\0\0\0\0", 8), false); },
                  {std::string("E1M1\0\0\0\0", 8)}, 1, 9, std::string("E1M1\0\0\0\0", 8)},
        PrintCase{"MoveToColumnWritesBlanks",
                  [](Screen& s) {
                    s.printItem("ab", false);
                    s.moveToColumn(5);
                    s.printItem("c", false);
                  },
                  {"ab  c"}, 1, 6, "ab  c"},
        PrintCase{"MoveToColumnLeftOfCursorEndsLineFirst",
                  [](Screen& s) {
                    s.printItem("abcdefghij", false);
                    s.moveToColumn(5);
                  },
                  {"abcdefghij"}, 2, 5, "abcdefghij\n    "},
        PrintCase{"MoveToCurrentColumnWritesNothing",
                  [](Screen& s) {
                    s.printItem("abcd", false);
                    s.moveToColumn(5);
                  },
                  {"abcd"}, 1, 5, "abcd"},
        // 85 is taken modulo 80: column 5; 0 counts as 1.
        PrintCase{"MoveToColumnWrapsTheTarget", [](Screen& s) { s.moveToColumn(85); },
                  {""}, 1, 5, "    "},
        PrintCase{"MoveToColumnBelowOne",
                  [](Screen& s) {
                    s.printItem("ab", false);
                    s.moveToColumn(0);
                  },
                  {"ab"}, 2, 1, "ab\n"},
        PrintCase{"MoveToColumnFromPastTheEnd",
                  [](Screen& s) {
                    s.printItem(k80, false);
                    s.moveToColumn(73);
                  },
                  {k80}, 2, 73, k80 + "\n" + repeat(' ', 72)},
        // Code 11 takes the cursor home; the blanks of moveToColumn overwrite the row.
        PrintCase{"MoveToColumnBlanksOverwrite",
                  [](Screen& s) {
                    s.printItem("abcdef\x0b", false);
                    s.moveToColumn(4);
                  },
                  {"   def"}, 1, 4, "abcdef   "},
        PrintCase{"ClearBlanksAndHomes",
                  [](Screen& s) {
                    s.printItem("abc", true);
                    s.clear();
                  },
                  {}, 1, 1, "abc\n\f"},
        PrintCase{"Code7Beeps", [](Screen& s) { s.writeText("a\ab"); }, {"ab"}, 1, 3, "a\ab"},
        PrintCase{"Code9TabsToColumn9", [](Screen& s) { s.writeText("ab\tc"); },
                  {"ab      c"}, 1, 10, "ab      c"},
        PrintCase{"Code9FromColumn9WritesEightBlanks", [](Screen& s) { s.writeText("12345678\t"); },
                  {"12345678"}, 1, 17, "12345678        "},
        PrintCase{"Code9FromColumn73EndsPastTheRow",
                  [](Screen& s) { s.writeText(repeat('a', 72) + "\t"); },
                  {repeat('a', 72)}, 1, 81, repeat('a', 72) + repeat(' ', 8)},
        PrintCase{"Code9PastTheEndStartsNextRow", [](Screen& s) { s.writeText(k80 + "\t"); },
                  {k80}, 2, 9, k80 + "\n" + repeat(' ', 8)},
        PrintCase{"Codes10And13EndTheLine", [](Screen& s) { s.writeText("a\nb\rc"); },
                  {"a", "b", "c"}, 3, 2, "a\nb\nc"},
        PrintCase{"Code11Homes", [](Screen& s) { s.writeText("abc\ndef\x0bX"); },
                  {"Xbc", "def"}, 1, 2, "abc\ndefX"},
        PrintCase{"Code12BlanksPrintAreaAndHomes", [](Screen& s) { s.writeText("abc\nde\x0cX"); },
                  {"X"}, 1, 2, "abc\nde\fX"},
        PrintCase{"Code28MovesRight", [](Screen& s) { s.writeText("ab\x1c" "c"); }, {"ab c"},
                  1, 5, "abc"},
        PrintCase{"Code29MovesLeft", [](Screen& s) { s.writeText("ab\x1d" "c"); }, {"ac"}, 1,
                  3, "abc"},
        PrintCase{"Code30MovesUp", [](Screen& s) { s.writeText("a\nb\x1e" "c"); },
                  {"ac", "b"}, 1, 3, "a\nbc"},
        PrintCase{"Code31MovesDown", [](Screen& s) { s.writeText("a\x1f" "b"); }, {"a", " b"},
                  2, 3, "ab"},
        PrintCase{"Code28StopsAtColumn80", [](Screen& s) { s.writeText(repeat('a', 79) + "\x1c\x1c"); },
                  {repeat('a', 79)}, 1, 80, repeat('a', 79)},
        PrintCase{"Code28StaysPastTheEnd", [](Screen& s) { s.writeText(k80 + "\x1c"); }, {k80}, 1,
                  81, k80},
        PrintCase{"Code29StopsAtColumn1", [](Screen& s) { s.writeText("\x1d" "a"); }, {"a"}, 1, 2,
                  "a"},
        // From past the end, left goes to column 80 so the next byte overwrites it.
        PrintCase{"Code29FromPastTheEnd", [](Screen& s) { s.writeText(k80 + "\x1dZ"); },
                  {repeat('a', 79) + "Z"}, 1, 81, k80 + "Z"},
        PrintCase{"Code30StopsAtRow1", [](Screen& s) { s.writeText("\x1e" "a"); }, {"a"}, 1, 2,
                  "a"},
        PrintCase{"WriteCellShowsControlBytes",
                  [](Screen& s) {
                    s.writeCell('\n');
                    s.writeCell('\a');
                    s.writeCell(12);
                  },
                  {"\n\a\x0c"}, 1, 4, "\n\a\x0c"}),
    [](const testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });
// clang-format on

// An item known to be printable takes a shorter road through the screen; it must end where
// printItem ends, with the same cells and the same events, for either kind of listener.
TEST(PlainItems, PrintAsPrintItemDoes) {
  struct Step {
    std::string item;
    bool lineEnd;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  std::vector<Step> scroll;
  for (int n = 0; n < 30; ++n) scroll.push_back({"row " + std::to_string(n), true});
  std::vector<Step> scrollTwiceRound;  // more rows than two print areas, the ring past its start
  for (int n = 0; n < 60; ++n) scrollTwiceRound.push_back({"row " + std::to_string(n), n % 7 != 3});
  // clang-format off
  const std::vector<Case> cases{
      {"Fits", {{"hello", false}, {" world", true}}},
      {"DoesNotFitStartsNextRow", {{k75, false}, {"abcdef", false}}},
      {"FillsTheRowExactly", {{k75, false}, {"abcde", false}, {"x", true}}},
      {"EmptyBehindFullRow", {{k80, false}, {"", true}, {"", false}}},
      {"NextItemBehindFullRow", {{k80, false}, {"y", false}}},
      {"LongerThanARowFromColumnOne", {{repeat('b', 100), true}}},
      {"LongerThanARowFromColumnFive", {{"abcd", false}, {repeat('c', 90), false}}},
      {"ScrollsRows1To24", scroll},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool runs : {false, true}) {
      Screen general;
      Screen plain;
      EventLog generalCells, plainCells;
      RunLog generalRuns, plainRuns;
      general.setListener(runs ? static_cast<common::ScreenListener*>(&generalRuns)
                               : &generalCells);
      plain.setListener(runs ? static_cast<common::ScreenListener*>(&plainRuns) : &plainCells);
      for (const Step& step : c.steps) {
        general.printItem(step.item, step.lineEnd);
        plain.printPlainItem(step.item, step.lineEnd);
      }
      SCOPED_TRACE(std::string(c.name) + (runs ? " (runs)" : " (cells)"));
      expectSameScreens(general, plain, generalRuns, plainRuns);
      EXPECT_EQ(generalCells.events, plainCells.events);
    }
  }
}

// A listener that hears every cell one by one and tells a transcript of it: the way each
// byte takes when no run is looked at as a whole.
class CellByCellTranscript final : public common::ScreenListener {
 public:
  explicit CellByCellTranscript(std::string& out) : transcript_(out) {}
  void cellWritten(std::uint8_t byte) override { transcript_.cellWritten(byte); }
  void movedDown() override { transcript_.movedDown(); }
  void cleared() override { transcript_.cleared(); }
  void beeped() override { events += '\a'; }
  std::string events;

 private:
  common::TranscriptWriter transcript_;
};

// Names read from a file are printed as items of any bytes. Those of printable bytes and
// NULs that fit in the row go in as one run; every name must leave the cells, the cursor
// and the transcript that printing it byte by byte leaves, from any column.
TEST(NameItems, PrintAsByteByByteDoes) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    int startColumn;
    std::string item;
    bool lineEnd;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"PaddedWithNuls",        1,  "THINGS\0\0"s,         true},
      {"AllEightPrintable",     1,  "LINEDEFS"s,           true},
      {"NulsBetween",           5,  "E1\0M1\0\0X"s,        true},
      {"OnlyNuls",              1,  "\0\0\0\0\0\0\0\0"s,   true},
      {"EndsTheRowExactly",     73, "SECTORS\0"s,          true},
      {"OneTooLongStartsTheNextRow", 74, "SECTORS\0"s,     true},
      {"BehindAFullRow",        81, "MAP01\0\0\0"s,        true},
      {"WithoutLineEnd",        10, "REJECT\0\0"s,         false},
      {"EmptyWithLineEnd",      30, ""s,                   true},
      {"EmptyBehindAFullRow",   81, ""s,                   true},
      {"EmptyWithoutLineEnd",   10, ""s,                   false},
      {"HighBytesAreGlyphs",    1,  "\x80\xE9\xFF\0AB\0\0"s, true},
      {"DeleteIsAGlyph",        1,  "AB\x7F\0\0\0\0\0"s,   true},
      {"BellActs",              1,  "A\aB\0\0\0\0\0"s,     true},
      {"LineFeedActs",          40, "AB\nCD\0\0\0"s,       true},
      {"TabActs",               3,  "A\tB\0\0\0\0\0"s,     true},
      {"CursorCodesAct",        20, "\x1D\x1D\x1E" "AB\0\0\0"s, true},
      {"ClearActs",             1,  "AB\x0C" "CD\0\0\0"s,  true},
      {"LongerThanTheRow",      1,  std::string(85, 'N') + "\0"s, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string runsOut, cellsOut;
    common::TranscriptWriter runs(runsOut);
    CellByCellTranscript cells(cellsOut);
    Screen fast, slow;
    fast.setListener(&runs);
    slow.setListener(&cells);
    for (Screen* screen : {&fast, &slow}) {
      // Rows above, and the bottom row, so that a line end scrolls.
      for (int r = 0; r < 30; ++r) screen->printItem("above " + std::to_string(r), true);
      screen->moveToColumn(c.startColumn == 81 ? 80 : c.startColumn);
      if (c.startColumn == 81) screen->printItem("Z", false);
      screen->printItem(c.item, c.lineEnd);
      screen->printItem("after", true);
    }
    testsupport::expectSameText(slow.dump(), fast.dump());
    EXPECT_EQ(slow.row(), fast.row());
    EXPECT_EQ(slow.column(), fast.column());
    EXPECT_EQ(cellsOut, runsOut);
    for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(slow.rowText(r), fast.rowText(r)) << r;
  }
}

// A name of eight bytes is looked at as one word: with every byte value in every place of
// it, a NUL elsewhere, it leaves the cells, cursor and transcript that byte by byte leaves.
TEST(NameItems, EveryByteInEveryPlaceOfAnEightByteName) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 8; ++at) {
      std::string name = "AB\0\0CD~ ";
      name.resize(8);
      name[at] = static_cast<char>(value);
      std::string runsOut, cellsOut;
      common::TranscriptWriter runs(runsOut);
      CellByCellTranscript cells(cellsOut);
      Screen fast, slow;
      fast.setListener(&runs);
      slow.setListener(&cells);
      for (Screen* screen : {&fast, &slow}) {
        screen->setCursor(24, 5);
        screen->printItem(name, true);
        screen->printItem(name, false);
      }
      ASSERT_EQ(cellsOut, runsOut) << value << " at " << at;
      ASSERT_EQ(slow.column(), fast.column()) << value << " at " << at;
      for (int r = 22; r <= Screen::kPrintRows; ++r)
        ASSERT_EQ(slow.rowText(r), fast.rowText(r)) << value << " at " << at << ", row " << r;
    }
  }
}

// The test for NULs and printable bytes takes eight bytes at a time: every byte value, in
// every place of a word and in the tail, is sorted as the bytewise rule sorts it.
TEST(NameItems, PrintableOrNulAndBlankedNulsByteByByte) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<char>(value);
    const bool expected = value == 0 || common::isPrintableAscii(static_cast<std::uint8_t>(value));
    for (std::size_t at = 0; at < 11; ++at) {
      std::string text(11, 'A');
      text[at] = byte;
      if (at != 3) text[3] = '\0';
      EXPECT_EQ(expected, common::printableOrNul(text)) << value << " at " << at;
      std::string blanked(text.size(), '?');
      common::copyBlankingNuls(text, blanked.data());
      std::string byHand = text;
      for (char& ch : byHand)
        if (ch == '\0') ch = ' ';
      EXPECT_EQ(byHand, blanked) << value << " at " << at;
    }
  }
}

std::string numbered(int n) {
  std::string text = "L";
  text += std::to_string(n);
  return text;
}

// Items laid out ahead in PrintedLines and put on the screen in one go must leave what the
// items printed one by one leave: the same cells, cursor and events, from any column.
TEST(PrintedLines, WriteAsPlainItemsDo) {
  struct Step {
    std::string item;
    bool lineEnd;
  };
  struct Case {
    const char* name;
    int startColumn;
    std::vector<Step> steps;
  };
  std::vector<Step> scroll;
  for (int n = 0; n < 30; ++n) scroll.push_back({"row " + std::to_string(n), true});
  std::vector<Step> scrollTwiceRound;  // more rows than two print areas, the ring past its start
  for (int n = 0; n < 60; ++n) scrollTwiceRound.push_back({"row " + std::to_string(n), n % 7 != 3});
  // clang-format off
  const std::vector<Case> cases{
      {"Fits", 1, {{"hello", false}, {" world", true}}},
      {"EmptyLines", 1, {{"", true}, {"", true}, {"x", true}, {"", true}}},
      {"DoesNotFitStartsNextRow", 1, {{k75, false}, {"abcdef", false}}},
      {"FillsTheRowExactly", 1, {{k75, false}, {"abcde", false}, {"x", true}}},
      {"EmptyBehindFullRow", 1, {{k80, false}, {"", true}, {"", false}}},
      {"NextItemBehindFullRow", 1, {{k80, false}, {"y", false}}},
      {"LongerThanARowFromColumnOne", 1, {{repeat('b', 100), true}}},
      {"LongerThanTwoRows", 1, {{repeat('b', 170), false}, {"z", true}}},
      {"LongerThanARowFromColumnFive", 1, {{"abcd", false}, {repeat('c', 90), false}}},
      {"StartsMidRow", 40, {{"abc", false}, {repeat('d', 45), true}, {"e", true}}},
      {"StartsBehindAFullRow", 81, {{"abc", true}}},
      {"StartsBehindAFullRowWithALineEnd", 81, {{"", true}, {"abc", false}}},
      {"ScrollsRows1To24", 1, scroll},
      {"ScrollsTwiceRound", 1, scrollTwiceRound},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool runs : {false, true}) {
      // The lines written in one go, and their text written as plain rows.
      Screen oneByOne;
      Screen inOneGo;
      Screen asRows;
      EventLog oneByOneCells, inOneGoCells, asRowsCells;
      RunLog oneByOneRuns, inOneGoRuns, asRowsRuns;
      oneByOne.setListener(runs ? static_cast<common::ScreenListener*>(&oneByOneRuns)
                                : &oneByOneCells);
      inOneGo.setListener(runs ? static_cast<common::ScreenListener*>(&inOneGoRuns)
                               : &inOneGoCells);
      asRows.setListener(runs ? static_cast<common::ScreenListener*>(&asRowsRuns) : &asRowsCells);
      for (Screen* screen : {&oneByOne, &inOneGo, &asRows}) {
        screen->setCursor(3, 1);
        screen->printPlainItem(repeat('s', static_cast<std::size_t>(c.startColumn - 1)), false);
      }
      common::PrintedLines lines(inOneGo.column());
      for (const Step& step : c.steps) {
        oneByOne.printPlainItem(step.item, step.lineEnd);
        lines.print(step.item, step.lineEnd);
      }
      inOneGo.writeLines(lines);
      asRows.writePlainRows(lines.rows());
      SCOPED_TRACE(std::string(c.name) + (runs ? " (runs)" : " (cells)"));
      for (const Screen* screen : {&inOneGo, &asRows}) {
        testsupport::expectSameText(oneByOne.dump(), screen->dump());
        EXPECT_EQ(oneByOne.row(), screen->row());
        EXPECT_EQ(oneByOne.column(), screen->column());
      }
      EXPECT_EQ(oneByOneCells.events, inOneGoCells.events);
      EXPECT_EQ(oneByOneCells.events, asRowsCells.events);
      EXPECT_EQ(oneByOneRuns.flat(), inOneGoRuns.flat());
      EXPECT_EQ(oneByOneRuns.flat(), asRowsRuns.flat());
      // Rows laid out ahead never run past the edge of the screen.
      std::size_t row = static_cast<std::size_t>(c.startColumn - 1);
      for (char byte : lines.rows()) {
        row = byte == '\n' ? 0 : row + 1;
        EXPECT_LE(row, 80u);
      }
    }
  }
}

// Lines laid out for one column but written with the cursor in another are written as
// their text would be, wrapped where they no longer fit, and never past a row's end.
// Fixed rows formed once lay out as their pieces printed one by one with their line ends,
// from any column: taken whole when they fit, piece by piece when they do not.
TEST(PrintedLines, FixedRowsLayOutAsTheirPieces) {
  struct Case {
    const char* name;
    int startColumn;
    std::string rows;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"HeadingAndLabels",        1,  "\nMONSTERS\n GAR GRL GOL\n"},
      {"NoLineEnd",               10, "just one piece"},
      {"OnlyLineEnds",            5,  "\n\n\n"},
      {"EndsWithoutLineEnd",      1,  "AMMO\n GAU ECB"},
      {"FirstPieceFillsTheRow",   76, "abcde\nnext\n"},
      {"FirstPieceOneTooLong",    77, "abcde\nnext\n"},
      {"FromBehindAFullRow",      81, "abc\ndef\n"},
      {"EmptyFirstPieceBehindAFullRow", 81, "\nabc\n"},
      {"LaterRowWiderThanTheScreen", 1, "top\n" + repeat('w', 85) + "\nend"},
      {"LaterRowAsWideAsTheScreen",  1, "top\n" + k80 + "\nend\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::PrintedLines pieces(c.startColumn);
    for (std::size_t at = 0;;) {
      const std::size_t lf = std::min(c.rows.find('\n', at), c.rows.size());
      pieces.print(std::string_view(c.rows).substr(at, lf - at), lf < c.rows.size());
      if (lf == c.rows.size()) break;
      at = lf + 1;
    }
    pieces.print("|", false);  // where the cursor stands afterwards
    common::PrintedLines whole(c.startColumn);
    const common::FixedRows fixed(c.rows);
    whole.printRows(fixed);
    whole.print("|", false);
    EXPECT_EQ(pieces.rows(), whole.rows());
    EXPECT_EQ(std::vector<std::size_t>(pieces.lineEnds().begin(), pieces.lineEnds().end()),
              std::vector<std::size_t>(whole.lineEnds().begin(), whole.lineEnds().end()));
    // Behind them, laid out again from the cursor, both go on alike.
    pieces.print(k75, true);
    whole.print(k75, true);
    EXPECT_EQ(pieces.rows(), whole.rows());
  }
}

// A block laid out once lays out as its pieces printed one by one, from any column and with
// any values: taken whole when its rows fit, piece by piece when one does not.
TEST(PrintedLines, BlocksLayOutAsTheirPieces) {
  struct Piece {
    enum Kind { Text, Count, Row, Whole, Slot } kind;
    std::string text;                  // Text
    std::vector<std::size_t> sources;  // Count, Whole and Slot: one; Row: each cell's
    std::size_t width = 0;             // Slot
  };
  const auto text = [](std::string t) { return Piece{Piece::Text, std::move(t), {}}; };
  const auto count = [](std::size_t source) { return Piece{Piece::Count, "", {source}}; };
  const auto row = [](std::vector<std::size_t> sources) {
    return Piece{Piece::Row, "", std::move(sources)};
  };
  const auto whole = [](std::size_t source) { return Piece{Piece::Whole, "", {source}}; };
  const auto slot = [](std::size_t source, std::size_t width) {
    return Piece{Piece::Slot, "", {source}, width};
  };
  // A screen as the programs lay one out: a heading with a short text in it, a line of
  // counts, a row of counts under its labels, a line of whole values.
  const std::vector<Piece> screen{
      text("\nHEAD "), slot(0, 2),        text("\n\nSTARTS\n 1: "),
      count(0),        text(" 2: "),      count(1),
      text(" LAST "),  count(2),          text("\n\nROW\n L1  L2  L3\n"),
      row({3, 0, 4}),  text("\nPOINTS "), whole(0),
      text("  AND "),  whole(1),          text("\n")};
  const std::vector<Piece> fromAValue{count(0), text(" x"), row({1, 2}), slot(0, 4)};
  // 76 columns, then a count that takes 3 to 5.
  const std::vector<Piece> wideLaterRow{text("top\n"), text(repeat('w', 76)), count(2)};
  // One row of 66 columns of text and four counts of 3 to 5 columns each.
  const std::vector<Piece> totals{text("EXITS : "),
                                  count(0),
                                  text("      SECRET EXITS : "),
                                  count(3),
                                  text("      CRUSHERS : "),
                                  count(0),
                                  text("      TELEPORTERS : "),
                                  count(3),
                                  text("\n")};
  // Rows of none to 25 cells (20 are shown), their counts from every source in turn.
  const std::vector<Piece> rows = [&] {
    std::vector<Piece> pieces{text("ROWS\n")};
    for (std::size_t cells : {0, 1, 4, 5, 8, 9, 20, 25}) {
      std::vector<std::size_t> sources;
      for (std::size_t i = 0; i < cells; ++i) sources.push_back((i * 3 + cells) % 5);
      pieces.push_back(row(sources));
    }
    return pieces;
  }();
  const std::vector<std::uint64_t> small{1, 22, 333, 0, 999};
  const std::vector<std::uint64_t> large{1000, 12345, 10000000, 4294967295, 99999};
  const std::vector<std::uint64_t> oneLarge{5, 1000, 7, 1, 2};  // a count item of 1000
  const std::vector<std::int64_t> points{144, 300};
  const std::vector<std::int64_t> negative{144, -7};
  const std::vector<std::int64_t> wide{std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max()};
  struct Case {
    const char* name;
    const std::vector<Piece>* pieces;
    int startColumn;
    const std::vector<std::uint64_t>* counts;
    const std::vector<std::int64_t>* wholes;
    std::string slotText;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"FromTheStartOfARow",         &screen,       1,  &small,    &points, "E1"},
      {"BehindOtherItems",           &screen,       40, &small,    &points, "E1"},
      {"FromBehindAFullRow",         &screen,       81, &small,    &points, "E1"},
      {"ShortSlot",                  &screen,       1,  &small,    &points, "7"},
      {"EmptySlot",                  &screen,       1,  &small,    &points, ""},
      {"SlotWiderThanItsWidth",      &screen,       1,  &small,    &points, "E12"},
      {"LargeCountsInTheRow",        &screen,       1,  &large,    &points, "E1"},
      {"ACountItemOf1000",           &screen,       1,  &oneLarge, &points, "E1"},
      {"WidestWholeValues",          &screen,       1,  &small,    &wide,   "E1"},
      {"NegativeWholeValue",         &screen,       1,  &small,    &negative, "E1"},
      {"RowsOfSmallCounts",          &rows,         1,  &small,    &points, ""},
      {"RowsOfLargeCounts",          &rows,         1,  &large,    &points, ""},
      {"RowsBehindOtherItems",       &rows,         76, &small,    &points, ""},
      {"ALineOfCountsFromColumn1",   &totals,       1,  &small,    &points, ""},
      {"ALineOfCountsThatJustFits",  &totals,       3,  &small,    &points, ""},
      {"ALineOfCountsOneTooLong",    &totals,       4,  &small,    &points, ""},
      {"ALineOfWiderCounts",         &totals,       1,  &large,    &points, ""},
      {"FirstValueFillsTheRow",      &fromAValue,   78, &small,    &points, "ab"},
      {"FirstValueOneTooLong",       &fromAValue,   79, &small,    &points, "ab"},
      {"FirstValueBehindAFullRow",   &fromAValue,   81, &small,    &points, "abcd"},
      {"LaterRowFitsWithItsCount",   &wideLaterRow, 1,  &oneLarge, &points, ""},
      {"LaterRowPastTheEdge",        &wideLaterRow, 1,  &small,    &points, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint64_t>& counts = *c.counts;
    const std::vector<std::int64_t>& wholes = *c.wholes;
    const std::vector<std::string_view> texts{c.slotText};
    common::BlockLayout block;
    for (const Piece& piece : *c.pieces) {
      switch (piece.kind) {
        case Piece::Text:
          block.text(piece.text);
          break;
        case Piece::Count:
          block.count(piece.sources[0]);
          break;
        case Piece::Row:
          block.countRow(piece.sources);
          break;
        case Piece::Whole:
          block.whole(piece.sources[0]);
          break;
        case Piece::Slot:
          block.slot(piece.sources[0], piece.width);
          break;
      }
    }
    const auto printPieces = [&](common::PrintedLines& lines) {
      for (const Piece& piece : *c.pieces) {
        switch (piece.kind) {
          case Piece::Text:
            for (std::size_t at = 0;;) {
              const std::size_t lf = std::min(piece.text.find('\n', at), piece.text.size());
              lines.print(std::string_view(piece.text).substr(at, lf - at), lf < piece.text.size());
              if (lf == piece.text.size()) break;
              at = lf + 1;
            }
            break;
          case Piece::Count:
            lines.printCount(counts[piece.sources[0]], false);
            break;
          case Piece::Row: {
            std::vector<std::uint64_t> cells;
            for (const std::size_t source : piece.sources) cells.push_back(counts[source]);
            lines.printCountRow(cells);
            break;
          }
          case Piece::Whole:
            lines.printNumber(wholes[piece.sources[0]], false);
            break;
          case Piece::Slot:
            lines.print(texts[piece.sources[0]], false);
            break;
        }
      }
    };
    const common::BlockValues values{.counts = counts, .wholes = wholes, .texts = texts};
    common::PrintedLines pieces(c.startColumn);
    common::PrintedLines inOneGo(c.startColumn);
    // Twice, the second time behind the first and a full row.
    for (int showing = 1; showing <= 2; ++showing) {
      SCOPED_TRACE(showing);
      printPieces(pieces);
      inOneGo.printBlock(block, values);
      for (common::PrintedLines* lines : {&pieces, &inOneGo}) lines->print("|", false);
      EXPECT_EQ(pieces.rows(), inOneGo.rows());
      EXPECT_EQ(std::vector<std::size_t>(pieces.lineEnds().begin(), pieces.lineEnds().end()),
                std::vector<std::size_t>(inOneGo.lineEnds().begin(), inOneGo.lineEnds().end()));
      for (common::PrintedLines* lines : {&pieces, &inOneGo}) lines->print(k80, true);
    }
  }
}

TEST(PrintedLines, WrittenFromAnotherColumnWriteAsText) {
  common::PrintedLines lines(1);
  lines.print(k80, true);
  lines.print("next", false);
  Screen general;
  Screen laidOut;
  RunLog generalRuns, laidOutRuns;
  general.setListener(&generalRuns);
  laidOut.setListener(&laidOutRuns);
  for (Screen* screen : {&general, &laidOut}) screen->setCursor(5, 50);
  general.writeText(lines.rows());
  laidOut.writeLines(lines);
  testsupport::expectSameText(general.dump(), laidOut.dump());
  EXPECT_EQ(general.row(), laidOut.row());
  EXPECT_EQ(general.column(), laidOut.column());
  EXPECT_EQ(generalRuns.flat(), laidOutRuns.flat());
  EXPECT_EQ(7, laidOut.row());  // 31 columns on row 5, 49 on row 6, then "next"
}

// writePlainRows takes any text of printable bytes and LFs as writeText takes it, rows too
// long for the rest of their row included: it wraps them the same way.
TEST(PrintedLines, PlainRowsWriteAsWriteTextDoes) {
  // clang-format off
  const std::vector<std::pair<const char*, std::string>> cases{
      {"Empty", ""},
      {"OneRow", "abc"},
      {"RowsAndLineEnds", "abc\n\ndef\n"},
      {"TooLongInTheMiddle", "abc\n" + repeat('x', 85) + "\nend"},
      {"TooLongAtTheStart", repeat('y', 200) + "\n"},
      {"ManyRows", [] { std::string t; for (int n = 0; n < 40; ++n) t += numbered(n) + "\n"; return t; }()},
  };
  // clang-format on
  for (const auto& [name, text] : cases) {
    for (int startColumn : {1, 50, 81}) {
      SCOPED_TRACE(std::string(name) + " from column " + std::to_string(startColumn));
      Screen general;
      Screen plain;
      RunLog generalRuns, plainRuns;
      general.setListener(&generalRuns);
      plain.setListener(&plainRuns);
      for (Screen* screen : {&general, &plain}) screen->setCursor(24, startColumn);
      general.writeText(text);
      plain.writePlainRows(text);
      expectSameScreens(general, plain, generalRuns, plainRuns);
    }
  }
}

// A text known to be printable (a prompt formed once) is written as writeText writes it,
// from any column, the texts that do not fit in the rest of the row included.
TEST(PlainText, WritesAsWriteTextDoes) {
  for (const std::string& text : {std::string(), std::string("<enter>? "), repeat('p', 80),
                                  repeat('q', 81), repeat('r', 200)}) {
    for (int startColumn : {1, 72, 73, 80, 81}) {
      SCOPED_TRACE(std::to_string(text.size()) + " bytes from column " +
                   std::to_string(startColumn));
      Screen general, plain;
      RunLog generalRuns, plainRuns;
      general.setListener(&generalRuns);
      plain.setListener(&plainRuns);
      for (Screen* screen : {&general, &plain}) screen->setCursor(24, startColumn);
      general.writeText(text);
      plain.writePlainText(text);
      expectSameScreens(general, plain, generalRuns, plainRuns);
    }
  }
}

// The count forms that the Console and PrintedLines share: a count and its blank; a row of
// four-column cells showing each count's last four characters, the last cell unfilled.
TEST(PrintedLines, CountForms) {
  // clang-format off
  const std::vector<std::pair<std::uint64_t, std::string>> items{
      {0, " 0 "}, {7, " 7 "}, {99, " 99 "}, {999, " 999 "}, {1000, " 1000 "},
      {12345, " 12345 "}, {10000000, " 1E+07 "},
  };
  // clang-format on
  for (const auto& [count, form] : items) {
    char out[32];
    EXPECT_EQ(form, std::string(out, common::putCountItem(count, out))) << count;
    common::PrintedLines lines;
    lines.printCount(count, false);
    EXPECT_EQ(form, lines.rows()) << count;
  }
  // Whole values keep every digit, as their short form does, on either side of 1000 (below
  // it they are laid out as small counts) and of 0.
  for (std::int64_t value :
       {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{-7}, std::int64_t{9},
        std::int64_t{10}, std::int64_t{99}, std::int64_t{100}, std::int64_t{999},
        std::int64_t{1000}, std::int64_t{-999}, std::int64_t{4294967295},
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    common::PrintedLines lines;
    lines.printNumber(value, false);
    EXPECT_EQ(common::shortForm(value) + " ", lines.rows()) << value;
  }
  const std::vector<std::uint64_t> counts{0, 5, 42, 999, 1000, 12345, 10000000, 3};
  char line[80];
  EXPECT_EQ(" 0   5   42  99910002345E+07 3", std::string(line, common::putCountRow(counts, line)));
  const std::vector<std::uint64_t> many(25, 1);  // at most 20 cells, the screen's width
  std::string expected;
  for (int i = 0; i < 19; ++i) expected += " 1  ";
  expected += " 1";
  EXPECT_EQ(expected, std::string(line, common::putCountRow(many, line)));
  EXPECT_EQ(0u, common::putCountRow({}, line));
}

// A row of counts laid out ahead, from the start of a row or behind other items, shows what
// the Console's row of counts, one printed item and a line end, shows.
TEST(PrintedLines, CountRowsShowAsTheirPrintedItem) {
  const std::vector<std::vector<std::uint64_t>> rowsOfCounts{
      {},
      {3},
      {0, 5, 42, 999, 1000, 12345, 10000000, 3},
      std::vector<std::uint64_t>(20, 7),
      std::vector<std::uint64_t>(25, 123456),  // cut to 20 cells
  };
  for (int startColumn : {1, 5, 60, 81}) {
    for (const auto& counts : rowsOfCounts) {
      SCOPED_TRACE(testing::Message() << "column " << startColumn << ", " << counts.size());
      Screen printed, laidOut;
      RunLog printedLog, laidOutLog;
      printed.setListener(&printedLog);
      laidOut.setListener(&laidOutLog);
      for (Screen* screen : {&printed, &laidOut}) {
        screen->setCursor(24, 1);
        screen->printPlainItem(repeat('s', static_cast<std::size_t>(startColumn - 1)), false);
      }
      char line[80];
      printed.printPlainItem(std::string_view(line, common::putCountRow(counts, line)), true);
      printed.printPlainItem("end", true);
      common::PrintedLines lines(laidOut.column());
      lines.printCountRow(counts);
      lines.print("end", true);
      laidOut.writeLines(lines);
      testsupport::expectSameText(printed.dump(), laidOut.dump());
      EXPECT_EQ(printed.row(), laidOut.row());
      EXPECT_EQ(printed.column(), laidOut.column());
      EXPECT_EQ(printedLog.flat(), laidOutLog.flat());
    }
  }
}

TEST(ScreenScroll, LineEndsOnRow24ScrollRows1To24) {
  Screen screen;
  EventLog log;
  screen.setListener(&log);
  for (int n = 1; n <= 30; ++n) screen.printItem(numbered(n), true);
  // 30 line ends from row 1: 23 move down, 7 scroll; L8 .. L30 stay on rows 1 to 23.
  std::vector<std::string> top;
  for (int n = 8; n <= 30; ++n) top.push_back(numbered(n));
  testsupport::expectSameText(rows(top), screen.dump());
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(1, screen.column());
  EXPECT_EQ(30, std::count(log.events.begin(), log.events.end(), '\n'));
  EXPECT_EQ(std::string(80, ' '), screen.rowText(25));
}

TEST(ScreenScroll, FullRow24ScrollsOnlyWhenTheNextByteComes) {
  Screen screen;
  screen.setCursor(24, 1);
  screen.printItem(k80, false);
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(81, screen.column());
  EXPECT_EQ(k80, screen.rowText(24));  // nothing scrolled yet
  screen.printItem("x", false);
  EXPECT_EQ(k80, screen.rowText(23));
  std::string x = "x";
  x.resize(80, ' ');
  EXPECT_EQ(x, screen.rowText(24));
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(2, screen.column());
}

TEST(ScreenScroll, Code31NeverScrollsAndCursorNeverReachesRow25) {
  Screen screen;
  screen.setCursor(24, 5);
  screen.writeText("\x1f\x1fz");
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ('z', screen.cell(24, 5));
  screen.setCursor(25, 90);
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(81, screen.column());
}

// --- an answer redrawn in place while it is edited -------------------------------------

TEST(AnswerEchoTest, ShorterTextBlanksWhatItNoLongerCovers) {
  Screen screen;
  screen.writeText("Q? ");
  AnswerEcho echo(screen);
  echo.show("abcdef", 6);
  EXPECT_EQ("Q? abcdef", screen.dump().substr(0, 9));
  EXPECT_EQ(10, screen.column());
  echo.show("abd", 2);  // Backspace and retyping leave three cells to blank
  testsupport::expectSameText(rows({"Q? abd"}), screen.dump());
  EXPECT_EQ(1, screen.row());
  EXPECT_EQ(6, screen.column());  // on the 'd'
  echo.show("abd", 0);
  EXPECT_EQ(4, screen.column());
}

TEST(AnswerEchoTest, WrapsOverTheRowEnd) {
  Screen screen;
  screen.setCursor(3, 71);
  AnswerEcho echo(screen);
  echo.show(repeat('x', 15), 15);
  EXPECT_EQ(repeat('x', 10), screen.rowText(3).substr(70));
  EXPECT_EQ(repeat('x', 5) + repeat(' ', 75), screen.rowText(4));
  EXPECT_EQ(4, screen.row());
  EXPECT_EQ(6, screen.column());
  echo.show(repeat('x', 15), 10);  // the 11th character is the first of row 4
  EXPECT_EQ(4, screen.row());
  EXPECT_EQ(1, screen.column());
}

TEST(AnswerEchoTest, TextEndingInColumn80LeavesCursorPastTheEnd) {
  Screen screen;
  screen.setCursor(5, 71);
  AnswerEcho echo(screen);
  echo.show(repeat('y', 10), 10);
  EXPECT_EQ(5, screen.row());
  EXPECT_EQ(81, screen.column());
  screen.lineEnd();  // Enter: one move down, no empty row
  EXPECT_EQ(6, screen.row());
}

TEST(AnswerEchoTest, RunningPastRow24ScrollsAndFollowsTheStart) {
  Screen screen;
  screen.setCursor(24, 1);
  screen.writeText("PROMPT? ");
  screen.setCursor(24, 71);
  AnswerEcho echo(screen);
  echo.show(repeat('z', 15), 15);
  EXPECT_EQ(23, echo.startRow());
  EXPECT_EQ("PROMPT? ", screen.rowText(23).substr(0, 8));
  EXPECT_EQ(repeat('z', 10), screen.rowText(23).substr(70));
  EXPECT_EQ(repeat('z', 5) + repeat(' ', 75), screen.rowText(24));
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(6, screen.column());
  // Shorter again: the text stays where the scroll left it and row 24 is blanked.
  echo.show("zz", 2);
  EXPECT_EQ("zz" + repeat(' ', 8), screen.rowText(23).substr(70));
  EXPECT_EQ(repeat(' ', 80), screen.rowText(24));
  EXPECT_EQ(23, screen.row());
  EXPECT_EQ(73, screen.column());
}

TEST(AnswerEchoTest, AnswerStartingPastTheEndOfRow24) {
  Screen screen;
  screen.setCursor(24, 1);
  screen.printItem(k80, false);  // a prompt that ends in column 80
  AnswerEcho echo(screen);
  echo.show("", 0);
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(81, screen.column());
  echo.show("k", 1);
  EXPECT_EQ(k80, screen.rowText(23));
  EXPECT_EQ('k', screen.cell(24, 1));
  EXPECT_EQ(24, screen.row());
  EXPECT_EQ(2, screen.column());
}

}  // namespace
