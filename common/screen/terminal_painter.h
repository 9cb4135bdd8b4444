#pragma once
// Draws the 80 x 25 screen model in the top-left corner of an xterm-compatible terminal.
// Every frame is a string to be written at once; only cells that changed since the last
// frame are sent, each as its PC glyph in UTF-8, so no byte of the model ever reaches the
// terminal as it is.

#include <array>
#include <cstdint>
#include <string>

#include "common/screen/screen.h"

namespace common {

struct TerminalSize {
  int rows = Screen::kRows;
  int columns = Screen::kColumns;
  bool fits() const { return rows >= Screen::kRows && columns >= Screen::kColumns; }
  bool operator==(const TerminalSize&) const = default;
};

// The cursor shape while an answer is typed: a block in insert mode, the usual underline
// otherwise, as on the PC.
enum class CursorShape { Underline, Block };

class TerminalPainter {
 public:
  // The sequence that starts the program's use of the terminal: autowrap off, so that the
  // cell in row 25, column 80 never scrolls the terminal. The first frame clears it.
  static std::string startSequence();

  // The sequence that hands the terminal back: cursor shown in its usual shape, autowrap
  // on, and the cursor in column 1 of `promptRow` (1-based) so the shell's prompt comes
  // below the last screen; past row 25 it goes to row 25 and one line further down.
  static std::string restoreSequence(int promptRow);

  // The frame that brings the terminal from what it shows to `screen`. Empty when nothing
  // changed. A terminal smaller than the screen gets a notice instead, once per size.
  // `bell` adds one BEL at the end of the frame, behind every sequence.
  std::string frame(const Screen& screen, CursorShape shape, TerminalSize size, bool bell);

  // What the terminal shows is no longer known (resized, back from a stop): the next frame
  // clears it and draws every cell.
  void invalidate();

  bool showingNotice() const { return notice_; }

  // The notice shown while the terminal is too small, one line per row.
  static std::array<std::string, 3> noticeLines(TerminalSize size);

 private:
  std::string noticeFrame(TerminalSize size) const;

  std::array<std::array<std::uint8_t, Screen::kColumns>, Screen::kRows> shown_{};
  bool known_ = false;
  TerminalSize size_{};  // the size the shown cells were drawn at
  bool notice_ = false;
  TerminalSize noticeSize_{};
  int cursorRow_ = 0;  // 0: not yet placed
  int cursorColumn_ = 0;
  bool shapeKnown_ = false;
  CursorShape shape_ = CursorShape::Underline;
};

}  // namespace common
