#pragma once
// Shows an answer while it is edited: the whole text from where the answer began, the cells
// it no longer covers blanked, and the cursor at the editing position. Used by every front
// end that feeds keys through the line editor.

#include <cstddef>
#include <string_view>

#include "common/screen/screen.h"

namespace common {

class AnswerEcho {
 public:
  // The answer begins at the screen's cursor as it stands now.
  explicit AnswerEcho(Screen& screen);

  // Redraws the text (wrapping over the rows, scrolling when it runs past row 24) and puts
  // the cursor on the cell of `position` (0 .. text.size()). At the end of the text the
  // cursor stands just behind it, in column 81 when the text ends in column 80.
  void show(std::string_view text, std::size_t position);

  // Where the answer begins now (the row moves up when the screen scrolled).
  int startRow() const { return startRow_; }
  int startColumn() const { return startColumn_; }

 private:
  void placeCursor(std::size_t position, std::size_t length);

  Screen& screen_;
  int startRow_;
  int startColumn_;
  std::size_t shown_ = 0;  // cells that the last redraw covered
};

}  // namespace common
