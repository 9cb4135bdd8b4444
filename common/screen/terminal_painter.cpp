#include "common/screen/terminal_painter.h"

#include <algorithm>

#include "common/text/cp437.h"

namespace common {
namespace {

// Unchanged cells between two changed ones are sent again when that is shorter than a
// cursor move (a move is at least six bytes).
constexpr int kLongestGap = 4;

void moveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

// NUL shows as a blank, so the two are the same picture on the terminal.
std::uint8_t picture(std::uint8_t byte) { return byte == 0 ? ' ' : byte; }

}  // namespace

std::string TerminalPainter::startSequence() { return "\x1b[?7l"; }

std::string TerminalPainter::restoreSequence(int promptRow) {
  std::string out = "\x1b[?25h\x1b[0 q\x1b[?7h";
  if (promptRow <= Screen::kRows) {
    moveTo(out, std::max(promptRow, 1), 1);
  } else {
    // A terminal of exactly 25 rows has no row below the screen: a line feed from the last
    // row scrolls it up by one, and a taller one just moves down.
    moveTo(out, Screen::kRows, 1);
    out += "\r\n";
  }
  return out;
}

std::array<std::string, 3> TerminalPainter::noticeLines(TerminalSize size) {
  return {
      "This program needs a terminal of 80 columns and 25 rows;",
      "this one has " + std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
          " rows.",
      "Please make the window larger.",
  };
}

std::string TerminalPainter::noticeFrame(TerminalSize size) const {
  std::string out = "\x1b[?25l\x1b[H\x1b[2J";
  const auto lines = noticeLines(size);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < size.rows; ++i) {
    if (size.columns <= 0) break;
    moveTo(out, i + 1, 1);
    // Cut to the width: with autowrap off a longer line would pile up in the last column.
    out += lines[i].substr(0, static_cast<std::size_t>(size.columns));
  }
  return out;
}

void TerminalPainter::invalidate() {
  known_ = false;
  notice_ = false;
  shapeKnown_ = false;
  cursorRow_ = 0;
}

std::string TerminalPainter::frame(const Screen& screen, CursorShape shape, TerminalSize size,
                                   bool bell) {
  std::string out;
  if (!size.fits()) {
    if (!notice_ || noticeSize_ != size) {
      out = noticeFrame(size);
      notice_ = true;
      noticeSize_ = size;
      known_ = false;
      cursorRow_ = 0;
    }
    if (bell) out += '\a';
    return out;
  }
  notice_ = false;
  // A terminal that changed its size may have moved or cut what it showed.
  if (size != size_) known_ = false;
  size_ = size;

  std::string cells;
  if (!known_) {
    cells = "\x1b[H\x1b[2J";
    for (auto& row : shown_) row.fill(' ');
    known_ = true;
  }
  for (int r = 1; r <= Screen::kRows; ++r) {
    auto& shownRow = shown_[static_cast<std::size_t>(r - 1)];
    int next = 0;  // the column the terminal writes next in this row; 0: not placed here
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const std::uint8_t want = picture(screen.cell(r, c));
      std::uint8_t& have = shownRow[static_cast<std::size_t>(c - 1)];
      if (want == have) continue;
      if (next != 0 && c - next <= kLongestGap) {
        for (int g = next; g < c; ++g)
          cells += cp437Utf8(shownRow[static_cast<std::size_t>(g - 1)]);
      } else {
        moveTo(cells, r, c);
      }
      cells += cp437Utf8(want);
      have = want;
      next = c + 1;
    }
  }

  const bool drew = !cells.empty();
  if (drew) {
    out += "\x1b[?25l";  // no cursor flying over the screen while it is drawn
    out += cells;
  }
  if (!shapeKnown_ || shape != shape_) {
    out += shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";
    shape_ = shape;
    shapeKnown_ = true;
  }
  // Column 81 (past the end of the row) shows in column 80.
  const int row = std::clamp(screen.row(), 1, Screen::kRows);
  const int column = std::clamp(screen.column(), 1, Screen::kColumns);
  if (drew || row != cursorRow_ || column != cursorColumn_) {
    moveTo(out, row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
  }
  if (drew) out += "\x1b[?25h";
  if (bell) out += '\a';
  return out;
}

}  // namespace common
