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
  FixedRows() = default;
  explicit FixedRows(std::string_view rowText) { append(rowText); }
  void append(std::string_view more);  // more rows and line ends behind the text

  std::string text;
  std::vector<std::size_t> lineEnds;  // where in text each LF stands
  std::size_t firstRow = 0;           // the bytes before the first LF (all of text without one)
  bool laterRowsFit = true;           // every row after the first within the screen's width
};

class BlockLayout;
struct BlockValues;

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
  // A block laid out once, with the values of this showing; taken whole when its first row
  // fits in the rest of the cursor's row and every count below 1000 (its rows then fit).
  void printBlock(const BlockLayout& block, const BlockValues& values);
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
  void grow(std::size_t more) { growFor(more, 1); }     // room for `more` bytes and one line end
  void reserve(std::size_t bytes, std::size_t lines) {  // room for as many more
    if (bytes_.size() - size_ < bytes || lineEnds_.size() - lines_ < lines) growFor(bytes, lines);
  }
  void growFor(std::size_t bytes, std::size_t lines);
  bool blockFits(const BlockLayout& block, const BlockValues& values) const;
  void printBlockItems(const BlockLayout& block, const BlockValues& values);  // one by one
  // Fixed rows that fit where they stand, at `out` in the room reserved; `ends` and
  // `rowStart` (behind the last line end) follow them.
  char* putRows(const FixedRows& rows, char* out, std::size_t*& ends, const char*& rowStart) {
    const std::size_t size = rows.text.size();
    if (size == 0) return out;
    std::memcpy(out, rows.text.data(), size);
    const auto at = static_cast<std::size_t>(out - bytes_.data());
    for (const std::size_t end : rows.lineEnds) *ends++ = at + end;
    if (!rows.lineEnds.empty()) rowStart = out + rows.lineEnds.back() + 1;
    return out + size;
  }
  void printAcrossRows(std::string_view item);  // an item longer than the rest of its row

  int startColumn_ = 1;
  int column_ = 1;
  std::string bytes_;  // the first size_ bytes are the rows; the rest is room
  std::size_t size_ = 0;
  std::vector<std::size_t> lineEnds_;  // the first lines_ are the line ends; the rest is room
  std::size_t lines_ = 0;
};

// A block of a screen laid out once: its fixed rows, and the places where the values of each
// showing go (counts, whole values, short texts). PrintedLines::printBlock lays it out with
// the values as the same items printed one by one (print, printCount, printCountRow,
// printNumber) would be laid out.
class BlockLayout {
 public:
  // Fixed text: printable ASCII, an LF for each line end.
  void text(std::string_view rows);
  // counts[source] as printCount prints it.
  void count(std::size_t source);
  // counts[sources[i]] as printCountRow prints them (the first 20), then a line end.
  void countRow(std::span<const std::size_t> sources);
  // wholes[source] as printNumber prints it.
  void whole(std::size_t source);
  // texts[source] as print prints it: printable ASCII without an LF, at most `width` bytes.
  void slot(std::size_t source, std::size_t width);

 private:
  friend class PrintedLines;
  enum class Kind : std::uint8_t { Count, CountRow, Whole, Slot };
  // A value, then the fixed text behind it up to the next value.
  struct Step {
    Kind kind;
    std::uint32_t at;    // CountRow: its first source; else the source
    std::uint32_t size;  // CountRow: its cells; Slot: its width
    FixedRows behind;
  };
  struct SlotBound {
    std::size_t source;
    std::size_t width;
  };

  void add(const Step& step, std::size_t most);  // a step whose value takes at most `most`
  // Whether every row after the first fits in the screen's width, whatever the values, and
  // the most columns the first row takes; both with every count() below 1000.
  bool laterRowsFit() const {
    return laterRowsFit_ && (!rowEnded_ || rowBound_ <= static_cast<std::size_t>(kWidth));
  }
  std::size_t firstRowBound() const { return rowEnded_ ? firstRowBound_ : rowBound_; }

  static constexpr int kWidth = PrintedLines::kColumns;
  FixedRows lead_;  // the fixed text before the first value
  std::vector<Step> steps_;
  std::vector<std::size_t> rowSources_;
  std::vector<std::size_t> countSources_;  // of count(), which must be below 1000 to fit
  std::vector<SlotBound> slots_;
  std::size_t mostBytes_ = 0;  // the most bytes the block lays out
  std::size_t lineEnds_ = 0;
  std::size_t rowBound_ = 0;  // the most columns the row being laid out takes
  std::size_t firstRowBound_ = 0;
  bool rowEnded_ = false;
  bool laterRowsFit_ = true;
};

// The values of one showing of a BlockLayout.
struct BlockValues {
  std::span<const std::uint64_t> counts = {};
  std::span<const std::int64_t> wholes = {};
  std::span<const std::string_view> texts = {};
};

}  // namespace common
