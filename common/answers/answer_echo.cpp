#include "common/answers/answer_echo.h"

#include <algorithm>

namespace common {

AnswerEcho::AnswerEcho(Screen& screen)
    : screen_(screen), startRow_(screen.row()), startColumn_(screen.column()) {}

void AnswerEcho::show(std::string_view text, std::size_t position) {
  const std::size_t cells = std::max(text.size(), shown_);
  screen_.setCursor(startRow_, startColumn_);
  for (std::size_t i = 0; i < cells; ++i) {
    screen_.writeCell(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
  }
  if (cells > 0) {
    // Writing past row 24 scrolled the print area; the answer now begins that much higher.
    const std::size_t offset = static_cast<std::size_t>(startColumn_ - 1) + cells - 1;
    const long lastRow = startRow_ + static_cast<long>(offset / Screen::kColumns);
    if (lastRow > Screen::kPrintRows) startRow_ -= static_cast<int>(lastRow - Screen::kPrintRows);
  }
  shown_ = text.size();
  placeCursor(std::min(position, text.size()), text.size());
}

void AnswerEcho::placeCursor(std::size_t position, std::size_t length) {
  const std::size_t offset = static_cast<std::size_t>(startColumn_ - 1) + position;
  int row = startRow_ + static_cast<int>(offset / Screen::kColumns);
  int column = static_cast<int>(offset % Screen::kColumns) + 1;
  if (position == length && column == 1 && offset > 0) {
    // Behind the last cell of a full row: past the end of that row, as after printing.
    --row;
    column = Screen::kColumns + 1;
  }
  screen_.setCursor(row, column);
}

}  // namespace common
