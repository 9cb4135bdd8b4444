// The painter's frames read as the drawing steps of a console drawn cell by cell: each
// kind of sequence the painter sends, and whole frames of a screen drawn onto a grid of
// cells that must then show what the screen holds.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/screen/console_frame.h"
#include "common/screen/screen.h"
#include "common/screen/terminal_painter.h"
#include "common/text/cp437.h"
#include "tests/support/case_name.h"

namespace {

using common::ConsoleDrawStep;
using common::Screen;
using common::TerminalPainter;
using Kind = ConsoleDrawStep::Kind;
using Shape = ConsoleDrawStep::Shape;

ConsoleDrawStep step(Kind kind) { return ConsoleDrawStep::of(kind); }
// The vector of code units is taken by value and moved on, so a literal such as u"ab" is built
// once and handed over.
ConsoleDrawStep text(int row, int column, std::u16string cells) {
  return ConsoleDrawStep::cells(row, column, std::move(cells));
}
ConsoleDrawStep cursorAt(int row, int column) {
  return ConsoleDrawStep::at(Kind::MoveCursor, row, column);
}
ConsoleDrawStep shape(Shape s) { return ConsoleDrawStep::shaped(s); }

// Flattens a step list into one string, so that a failed comparison prints both lists in full.
// Row, column and shape are written for every kind, even one that has no use for them, so a step
// built here must also agree with the reader's in those fields.
std::string describe(const std::vector<ConsoleDrawStep>& steps) {
  std::string out;
  for (const ConsoleDrawStep& s : steps) {
    out += std::to_string(static_cast<int>(s.kind)) + "@" + std::to_string(s.row) + "," +
           std::to_string(s.column) + "/" + std::to_string(static_cast<int>(s.shape));
    for (const char16_t c : s.text) out += " U+" + std::to_string(static_cast<int>(c));
    out += "; ";
  }
  return out;
}

// One frame and the steps it must yield, in order. In the table a text step carries its own
// position, and the cursor move comes once after the runs: "c" written at 3,80 leaves the cursor
// at 3,81, one past the last column.
struct Case {
  const char* name;
  std::string frame;
  std::vector<ConsoleDrawStep> steps;
};

// clang-format off
const Case kCases[] = {
    {"empty frame", "", {}},
    {"first frame of a prompt",
     "\x1b[?25l\x1b[H\x1b[2J\x1b[1;1HNAME?\x1b[4 q\x1b[1;7H\x1b[?25h",
     {step(Kind::HideCursor), step(Kind::Clear), text(1, 1, u"NAME?"), shape(Shape::Underline),
      cursorAt(1, 7), step(Kind::ShowCursor)}},
    {"runs in two rows",
     "\x1b[2;5Hab\x1b[3;80Hc",
     {text(2, 5, u"ab"), text(3, 80, u"c"), cursorAt(3, 81)}},
    {"home without numbers", "\x1b[Hx", {text(1, 1, u"x"), cursorAt(1, 2)}},
    {"only the cursor moves", "\x1b[25;3H", {cursorAt(25, 3)}},
    {"glyphs of two and three bytes",
     "\x1b[1;1H\xc3\xa9\xe2\x95\x94\xc2\xa0",
     {text(1, 1, u"\u00e9\u2554\u00a0"), cursorAt(1, 4)}},
    {"broken UTF-8 keeps its cell", "\x1b[1;1H\xc3x\xff", {text(1, 1, u" x "), cursorAt(1, 4)}},
    {"block and usual shapes", "\x1b[2 q\x1b[0 q", {shape(Shape::Block), shape(Shape::Usual)}},
    {"bell behind the cursor", "\x1b[5;5H\a", {cursorAt(5, 5), step(Kind::Bell)}},
    {"bell alone", "\a", {step(Kind::Bell)}},
    {"autowrap is nothing", "\x1b[?7l\x1b[?7h", {}},
    {"hand back below the screen",
     "\x1b[?25h\x1b[0 q\x1b[?7h\x1b[25;1H\r\n",
     {step(Kind::ShowCursor), shape(Shape::Usual), cursorAt(25, 1), step(Kind::NewLine)}},
    {"hand back before any frame",
     "\x1b[?25h\x1b[0 q\x1b[?7h\r\n",
     {step(Kind::ShowCursor), shape(Shape::Usual), cursorAt(1, 1), step(Kind::NewLine)}},
    {"sequence cut off at the end", "ab\x1b[1;", {text(1, 1, u"ab"), cursorAt(1, 3)}},
    {"carriage return starts the row again",
     "\x1b[3;5Hab\rc",
     {text(3, 5, u"ab"), text(3, 1, u"c"), cursorAt(3, 2)}},
};
// clang-format on

class ConsoleFrameCase : public testing::TestWithParam<Case> {};

TEST_P(ConsoleFrameCase, ReadsAsDrawingSteps) {
  const Case& test = GetParam();
  EXPECT_EQ(describe(common::consoleDrawSteps(test.frame)), describe(test.steps));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Frames, ConsoleFrameCase, testing::ValuesIn(kCases),
                         testsupport::CaseName());
// clang-format on

// A console window of 80 x 25 cells, drawn by the steps as the console port draws it.
struct Window {
  // Indexed from 0, while steps and Screen count rows and columns from 1, hence the "- 1" at each
  // access.
  std::array<std::array<char16_t, Screen::kColumns>, Screen::kRows> cells{};
  int row = 1;
  int column = 1;
  // Value initialisation leaves zeros in the cells, but expectShows wants blanks where nothing is
  // written, so a new window is cleared first.
  Window() { clear(); }
  // Leaves row and column alone; only a MoveCursor step changes them.
  void clear() {
    for (auto& r : cells) r.fill(u' ');
  }
  // Applies a frame on top of what earlier frames left, so a frame that sends only changes is
  // tested against the older cells too. Text does not advance the cursor here. A failed ASSERT
  // leaves only this function, and the calling test runs on.
  void draw(const std::string& frame) {
    for (const ConsoleDrawStep& s : common::consoleDrawSteps(frame)) {
      if (s.kind == Kind::Clear) clear();
      if (s.kind == Kind::MoveCursor) {
        row = s.row;
        column = s.column;
      }
      if (s.kind != Kind::Text) continue;
      for (std::size_t k = 0; k < s.text.size(); ++k) {
        // A run fills cells to the right of its start: seven characters from column 10 end in
        // column 16.
        const int c = s.column + static_cast<int>(k);
        // The bounds are asserted before the cell is written, since the array access itself checks
        // nothing.
        ASSERT_GE(s.row, 1);
        ASSERT_LE(s.row, Screen::kRows);
        ASSERT_GE(c, 1);
        ASSERT_LE(c, Screen::kColumns) << "text beyond the window";
        cells[static_cast<std::size_t>(s.row - 1)][static_cast<std::size_t>(c - 1)] = s.text[k];
      }
    }
  }
  // Compares every cell, then the cursor. The first differing cell ends the check, so the cursor
  // is not compared after it.
  void expectShows(const Screen& screen) const {
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        const std::uint8_t byte = screen.cell(r, c);
        // Byte 0 counts as an empty cell and is expected as a blank, not looked up as a glyph.
        const char16_t want = byte == 0 ? u' ' : static_cast<char16_t>(common::cp437Glyph(byte));
        ASSERT_EQ(static_cast<int>(
                      cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]),
                  static_cast<int>(want))
            << "row " << r << ", column " << c;
      }
    }
    EXPECT_EQ(row, screen.row());
    // A screen column past the last one counts as the last, so 81 is compared as 80. The window's
    // own column is not clamped, so the frame must place it within the row.
    EXPECT_EQ(column, std::min(screen.column(), Screen::kColumns));
  }
};

TEST(ConsoleFrame, PainterFramesDrawTheScreenCellByCell) {
  Screen screen;
  TerminalPainter painter;
  Window window;
  // Every byte's glyph, a full last row, then changes that the painter sends as short runs.
  for (int b = 0; b < 256; ++b) screen.writeCell(static_cast<std::uint8_t>(b));
  screen.setCursor(25, 1);
  for (int c = 1; c <= Screen::kColumns; ++c) screen.writeCell('#');
  // The same painter and window serve both frames, because the second may rely on what the first
  // drew.
  window.draw(painter.frame(screen, common::CursorShape::Underline, {}, false));
  window.expectShows(screen);
  // Two separate changes in one row, columns 10 to 16 and column 30, leave 17 to 29 untouched, and
  // those must survive the second frame.
  screen.setCursor(2, 10);
  screen.writeText("ONE TWO");
  screen.setCursor(2, 30);
  screen.writeCell(0xDB);
  // Moves the cursor away from the last change, so the frame must place it itself and not leave it
  // behind the text.
  screen.setCursor(10, 1);
  window.draw(painter.frame(screen, common::CursorShape::Block, {}, true));
  window.expectShows(screen);
}

}  // namespace
