#pragma once
// The painter's frames as drawing steps for a console that is drawn cell by cell through
// its own calls rather than by escape sequences. A frame holds only what the painter makes
// (cursor moves, clearing, the cursor shown, hidden and shaped, glyphs as UTF-8, the bell
// and the last line break); this reads exactly that, and does no I/O.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

struct ConsoleDrawStep {
  enum class Kind {
    Clear,       // every cell of the window blank
    Text,        // `text` from `row`, `column` on, one UTF-16 unit per cell
    MoveCursor,  // the cursor to `row`, `column`
    ShowCursor,
    HideCursor,
    CursorShape,  // `shape`
    Bell,
    NewLine,  // a line break at the cursor, scrolling the window if it is on the last row
  };
  enum class Shape { Usual, Block, Underline };

  Kind kind = Kind::Text;
  int row = 0;  // 1-based, counted from the window's top-left corner
  int column = 0;
  std::u16string text;
  Shape shape = Shape::Usual;

  static ConsoleDrawStep of(Kind k) { return at(k, 0, 0); }
  static ConsoleDrawStep at(Kind k, int r, int c) { return {k, r, c, {}, Shape::Usual}; }
  static ConsoleDrawStep cells(int r, int c, std::u16string t) {
    return {Kind::Text, r, c, std::move(t), Shape::Usual};
  }
  static ConsoleDrawStep shaped(Shape s) { return {Kind::CursorShape, 0, 0, {}, s}; }
  bool operator==(const ConsoleDrawStep&) const = default;
};

// The steps of one frame. The cursor's place in the frame's sequences is told once, as a
// MoveCursor before the step that shows it (showing the cursor, the bell, a line break) or
// at the end.
std::vector<ConsoleDrawStep> consoleDrawSteps(std::string_view frame);

}  // namespace common
