#pragma once
// A run of printed items of printable ASCII, laid out before it reaches the screen: the
// fixed text of a screen with its counts written in, put on the screen in one go
// (Screen::writeLines) where the items one by one would each take the whole way.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/cp437.h"
#include "common/text/number_text.h"

namespace common {

// A count as Console::printCount prints it: its short form and one blank, written at `out`
// (room for 25 bytes); returns its length. Nearly every count is below 1000.
std::size_t putLargeCountItem(std::uint64_t count, char* out);
inline std::size_t putCountItem(std::uint64_t count, char* out) {
  if (count >= 1000) return putLargeCountItem(count, out);
  const std::size_t size = putSmallCount(count, out);
  out[size] = ' ';
  return size + 1;
}
// A row of counters as Console::printCountRow prints it, at most 20 cells of four columns,
// without its line end: written at `line` (room for 80 bytes); returns its length.
std::size_t putCountRow(std::span<const std::uint64_t> counts, char* line);

// Fixed rows of a screen, formed once: printable ASCII with an LF for each line end, and
// where each LF stands, so that PrintedLines takes them without looking at their bytes.
struct FixedRows {
  explicit FixedRows(std::string rowText);

  std::string text;
  std::vector<std::size_t> lineEnds;  // where in text each LF stands
  std::size_t firstRow = 0;           // the bytes before the first LF (all of text without one)
  bool laterRowsFit = true;           // every row after the first within the screen's width
};

class PrintedLines {
 public:
  static constexpr int kColumns = 80;  // the screen's width

  // The lines start where the cursor stands, in `column` (1 to 81).
  explicit PrintedLines(int column = 1) { restart(column); }
  // Empty again, to start in `column`; the room already taken is kept.
  void restart(int column) {
    startColumn_ = column;
    column_ = column;
    size_ = 0;
    lines_ = 0;
  }

  // The items and their line ends as Screen::printPlainItem and the Console's counts print
  // them: an item that does not fit in the rest of the row starts the next one (unless the
  // row is empty), and a byte past column 80 takes the next row first.
  void print(std::string_view item, bool lineEnd) {
    assert(printableRun(item) == item.size());
    if (item.size() <= room()) {
      append(item);
      column_ += static_cast<int>(item.size());
    } else {
      printAcrossRows(item);
    }
    if (lineEnd) this->lineEnd();
  }
  void printCount(std::uint64_t count, bool lineEnd) {
    char item[32];
    print(std::string_view(item, putCountItem(count, item)), lineEnd);
  }
  // Fixed rows of a screen formed once (FixedRows), laid out as print and lineEnd lay out
  // their pieces; taken whole when the first piece fits in the rest of its row.
  void printRows(const FixedRows& rows);
  void printNumber(std::int64_t value, bool lineEnd);         // a whole value, then one blank
  void printCountRow(std::span<const std::uint64_t> counts);  // then a line end
  void lineEnd() {
    if (size_ == bytes_.size() || lines_ == lineEnds_.size()) grow(1);
    lineEnds_[lines_++] = size_;
    bytes_[size_++] = '\n';
    column_ = 1;
  }

  int startColumn() const { return startColumn_; }
  // Printable ASCII and an LF at each line end, every row within the screen's width from
  // the start column on.
  std::string_view rows() const { return {bytes_.data(), size_}; }
  // Where in rows() each LF stands.
  std::span<const std::size_t> lineEnds() const { return {lineEnds_.data(), lines_}; }

 private:
  std::size_t room() const {
    return column_ > kColumns ? 0 : static_cast<std::size_t>(kColumns - (column_ - 1));
  }
  void append(std::string_view bytes) {
    if (bytes_.size() - size_ < bytes.size()) grow(bytes.size());
    std::memcpy(bytes_.data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void grow(std::size_t more);                  // room for `more` bytes and one more line end
  void printAcrossRows(std::string_view item);  // an item longer than the rest of its row

  int startColumn_ = 1;
  int column_ = 1;
  std::string bytes_;  // the first size_ bytes are the rows; the rest is room
  std::size_t size_ = 0;
  std::vector<std::size_t> lineEnds_;  // the first lines_ are the line ends; the rest is room
  std::size_t lines_ = 0;
};

}  // namespace common
