/*
 * Holds a grid of character cells, blank from construction, and a cursor position. The printing
 * calls leave both unchanged.
 */
#include "common/screen.h"

namespace common {

Screen::Screen() {
  for (auto& r : cells_) r.fill(' ');
}
void Screen::setListener(ScreenListener* listener) { listener_ = listener; }
void Screen::printItem(std::string_view, bool) {}
void Screen::writeText(std::string_view) {}
void Screen::writeByte(std::uint8_t) {}
void Screen::writeCell(std::uint8_t) {}
void Screen::lineEnd() {}
void Screen::moveToColumn(int) {}
void Screen::clear() {}
void Screen::setCursor(int row, int column) {
  row_ = row;
  column_ = column;
}
// Rows and columns count from 1, so `cell(1, 1)` reads `cells_[0][0]`; the caller must keep both
// within the grid.
std::uint8_t Screen::cell(int row, int column) const { return cells_[row - 1][column - 1]; }
std::string Screen::rowText(int row) const {
  return std::string(cells_[row - 1].begin(), cells_[row - 1].end());
}
std::string Screen::dump() const { return {}; }

}  // namespace common
