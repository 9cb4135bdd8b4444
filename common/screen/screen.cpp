// The layout rules of printing on the 80 x 25 text screen.
//
// Cursor movement codes at the edges (the old screen left these to the machine; we fix them so
// that a name read from a file can never move the cursor out of the print area):
//   28 (right) stops at column 80; from column 81 it stays there.
//   29 (left)  stops at column 1; from column 81 it goes to column 80.
//   30 (up)    stops at row 1.
//   31 (down)  stops at row 24 and never scrolls.
// None of them wraps to another row or is heard by the listener as a move down.
// Code 9 always writes at least one blank, then blanks until the cursor stands in a column
// of the form 8k + 1; from column 81 the first blank therefore starts the next row.

#include "common/screen/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>

#include "common/screen/printed_lines.h"
#include "common/text/cp437.h"

namespace common {
namespace {

constexpr std::uint8_t kBlank = ' ';

// The ten codes that act instead of being shown.
constexpr bool acts(std::uint8_t byte) {
  return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

// The same, looked up: every byte printed passes this test.
struct ActingBytes {
  std::array<bool, 256> of{};
  constexpr ActingBytes() {
    for (int b = 0; b < 256; ++b)
      of[static_cast<std::size_t>(b)] = acts(static_cast<std::uint8_t>(b));
  }
};
constexpr ActingBytes kActing;

}  // namespace

void ScreenListener::printableRowsWritten(std::string_view rows) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(rows.find('\n', start), rows.size());
    if (end > start) printableCellsWritten(rows.substr(start, end - start));
    if (end == rows.size()) return;
    movedDown();
    start = end + 1;
  }
}

Screen::Screen() {
  for (auto& cells : cells_) cells.fill(kBlank);
}

// Whether the listener takes runs is asked once, here, and not for every text written.
void Screen::setListener(ScreenListener* listener) {
  listener_ = listener;
  runs_ = listener == nullptr || listener->takesRuns();
}

void Screen::printItem(std::string_view item, bool lineEnd) {
  if (item.empty()) {  // a blank line, as a program prints one: the line end alone
    if (lineEnd) this->lineEnd();
    return;
  }
  // The room check counts every byte of the item, the acting codes included.
  if (item.size() > roomInRow() && column_ != 1) this->lineEnd();
  if (fitsAsRun(item.size())) {
    std::uint8_t* const cells = rowCells(row_).data() + (column_ - 1);
    bool shown = false;
    if (item.size() == 8) {
      // A name from a file directory is eight bytes: looked at and put in its cells as one
      // word.
      std::uint64_t word;
      std::memcpy(&word, item.data(), 8);
      shown = cp437_words::allPrintable(cp437_words::blankingNuls(word));
      if (shown) std::memcpy(cells, &word, 8);
    } else {
      shown = printableOrNul(item);
      if (shown) std::memcpy(cells, item.data(), item.size());
    }
    if (shown) {
      column_ += static_cast<int>(item.size());
      if (listener_ != nullptr) listener_->shownCellsWritten(item, lineEnd);
      if (lineEnd) moveDown();
      return;
    }
  }
  writeText(item);
  if (lineEnd) this->lineEnd();
}

void Screen::printPlainItem(std::string_view item, bool lineEnd) {
  assert(printableRun(item) == item.size());
  if (item.size() > roomInRow() && column_ != 1) this->lineEnd();
  if (!runs_ || item.size() > roomInRow()) {
    writeText(item);  // cell by cell for the listener, or longer than a row
  } else if (!item.empty()) {
    std::memcpy(rowCells(row_).data() + (column_ - 1), item.data(), item.size());
    if (listener_ != nullptr) listener_->printableCellsWritten(item);
    column_ += static_cast<int>(item.size());
  }
  if (lineEnd) this->lineEnd();
}

void Screen::writeText(std::string_view text) {
  // Nearly every text (a prompt, "? ") is printable and fits in the rest of its row: one run.
  if (fitsAsRun(text.size()) && printableRun(text) == text.size()) {
    writeRun(text);
  } else {
    writeMixedText(text);
  }
}

void Screen::writePlainText(std::string_view text) {
  assert(printableRun(text) == text.size());
  if (fitsAsRun(text.size())) {
    writeRun(text);
  } else {
    writeMixedText(text);  // past the end of its row: it wraps as any text does
  }
}

void Screen::writeRun(std::string_view text) {
  std::memcpy(rowCells(row_).data() + (column_ - 1), text.data(), text.size());
  column_ += static_cast<int>(text.size());
  if (listener_ != nullptr && !text.empty()) listener_->printableCellsWritten(text);
}

void Screen::writeMixedText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of shown bytes that fits in the rest of the row goes in at once, as writeCell
    // would put it there byte by byte.
    std::size_t run = 0;
    bool printable = false;
    if (column_ <= kColumns && runs_) {
      const std::size_t room = roomInRow();
      const std::string_view rest = text.substr(i, std::min(room, text.size() - i));
      run = printableRun(rest);
      printable = true;
      while (run < rest.size() && !kActing.of[bytes[i + run]]) {
        ++run;
        printable = false;
      }
    }
    if (run == 0) {
      writeByte(bytes[i++]);
      continue;
    }
    const std::string_view cells = text.substr(i, run);
    std::memcpy(rowCells(row_).data() + (column_ - 1), bytes + i, run);
    if (listener_ != nullptr) {
      if (printable) {
        listener_->printableCellsWritten(cells);
      } else {
        listener_->cellsWritten(cells);
      }
    }
    column_ += static_cast<int>(run);
    i += run;
  }
}

void Screen::writePlainRows(std::string_view rows) {
  assert(std::all_of(rows.begin(), rows.end(), [](char c) {
    return c == '\n' || isPrintableAscii(static_cast<std::uint8_t>(c));
  }));
  if (!runs_) {
    writeText(rows);  // cell by cell for the listener
    return;
  }
  const char* const last = rows.data() + rows.size();
  const char* heard = rows.data();  // the bytes before it the listener has been told of
  const char* start = rows.data();
  std::uint8_t* cells = rowCells(row_).data();
  for (;;) {
    const void* found = std::memchr(start, '\n', static_cast<std::size_t>(last - start));
    const char* end = found != nullptr ? static_cast<const char*>(found) : last;
    const std::size_t size = static_cast<std::size_t>(end - start);
    const std::size_t room = roomInRow();
    if (size <= room) {
      std::memcpy(cells + (column_ - 1), start, size);
      column_ += static_cast<int>(size);
    } else {
      // Longer than the rest of its row: it wraps as writeText wraps it, and the listener
      // hears what came before first.
      if (listener_ != nullptr && start > heard)
        listener_->printableRowsWritten(std::string_view(heard, start));
      writeText(std::string_view(start, end));
      heard = end;
    }
    if (end == last) break;
    cells = moveDown();  // the line end, heard with the rows as their LF
    start = end + 1;
  }
  if (listener_ != nullptr && last > heard)
    listener_->printableRowsWritten(std::string_view(heard, last));
}

void Screen::writeLines(const PrintedLines& lines) {
  const std::string_view rows = lines.rows();
  if (!runs_ || lines.startColumn() != column_) {
    writePlainRows(rows);  // laid out for another column: the general way
    return;
  }
  // Laid out from this column, every row fits in the rest of its row of the screen; a row
  // is still never written past its end.
  const char* const text = rows.data();
  const std::span<const std::size_t> ends = lines.lineEnds();
  const std::size_t first = ends.empty() ? rows.size() : ends.front();
  const std::size_t shown = std::min(first, roomInRow());
  std::memcpy(rowCells(row_).data() + (column_ - 1), text, shown);
  if (ends.empty()) {
    column_ += static_cast<int>(shown);
  } else {
    // Every later row starts a row of its own, blanked: the next one of the ring, below the
    // last or, at the bottom of the print area, the top row scrolled round to row 24.
    std::size_t index = rowIndex(row_);
    const auto putRow = [&](std::size_t start, std::size_t end) {
      index = index + 1 == kPrintRows ? 0 : index + 1;
      const std::size_t size = std::min(end - start, std::size_t{kColumns});
      std::memset(cells_[index].data(), kBlank, kColumns);
      std::memcpy(cells_[index].data(), text + start, size);
      return size;
    };
    for (std::size_t i = 1; i < ends.size(); ++i) putRow(ends[i - 1] + 1, ends[i]);
    column_ = 1 + static_cast<int>(putRow(ends.back() + 1, rows.size()));
    // Each move down past row 24 scrolled the print area by a row.
    const std::size_t down = ends.size();
    const std::size_t below = static_cast<std::size_t>(kPrintRows - row_);
    if (down > below) top_ = (top_ + (down - below)) % kPrintRows;
    row_ = down > below ? kPrintRows : row_ + static_cast<int>(down);
  }
  if (listener_ != nullptr && !rows.empty()) listener_->printableRowsWritten(rows);
}

void Screen::writeByte(std::uint8_t byte) {
  switch (byte) {
    case 7:
      if (listener_ != nullptr) listener_->beeped();
      return;
    case 9:
      do {
        writeCell(kBlank);
      } while ((column_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      lineEnd();
      return;
    case 11:
      row_ = 1;
      column_ = 1;
      return;
    case 12:
      for (int r = 1; r <= kPrintRows; ++r) rowCells(r).fill(kBlank);
      row_ = 1;
      column_ = 1;
      if (listener_ != nullptr) listener_->cleared();
      return;
    case 28:
      if (column_ < kColumns) ++column_;
      return;
    case 29:
      if (column_ > kColumns) {
        column_ = kColumns;
      } else if (column_ > 1) {
        --column_;
      }
      return;
    case 30:
      if (row_ > 1) --row_;
      return;
    case 31:
      if (row_ < kPrintRows) ++row_;
      return;
    default:
      writeCell(byte);
      return;
  }
}

void Screen::writeCell(std::uint8_t byte) {
  // Past the end of the row, the next byte first takes the cursor to the next row.
  if (column_ > kColumns) lineEnd();
  rowCells(row_)[column_ - 1] = byte;
  if (listener_ != nullptr) listener_->cellWritten(byte);
  ++column_;
}

void Screen::lineEnd() {
  moveDown();
  if (listener_ != nullptr) listener_->movedDown();
}

std::uint8_t* Screen::moveDown() {
  column_ = 1;
  if (row_ < kPrintRows) {
    ++row_;
    return rowCells(row_).data();
  }
  // Only the print area scrolls; row 25 keeps what it holds. The top row, blanked, becomes
  // row 24.
  std::uint8_t* cells = cells_[top_].data();
  top_ = top_ + 1 == kPrintRows ? 0 : top_ + 1;
  std::memset(cells, kBlank, kColumns);
  return cells;
}

void Screen::moveToColumn(int column) {
  const int target = (std::max(column, 1) - 1) % kColumns + 1;
  if (column_ > target) lineEnd();
  while (column_ < target) writeCell(kBlank);
}

void Screen::clear() {
  for (auto& cells : cells_) std::memset(cells.data(), kBlank, kColumns);
  row_ = 1;
  column_ = 1;
  if (listener_ != nullptr) listener_->cleared();
}

void Screen::setCursor(int row, int column) {
  // The cursor never leaves the print area; column 81 is the state behind a full row.
  row_ = std::clamp(row, 1, kPrintRows);
  column_ = std::clamp(column, 1, kColumns + 1);
}

std::uint8_t Screen::cell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return kBlank;
  return rowCells(row)[column - 1];
}

std::string Screen::rowText(int row) const {
  if (row < 1 || row > kRows) return std::string(kColumns, ' ');
  return std::string(rowCells(row).begin(), rowCells(row).end());
}

std::string Screen::dump() const {
  std::string text;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = rowText(r);
    line.erase(line.find_last_not_of(' ') + 1);
    if (r > 1) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace common
