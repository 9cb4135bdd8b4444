#pragma once
// The 80 x 25 text screen as a value: cells and cursor, with every layout rule of printing.
// Front ends only draw it; a listener hears each change that a stream transcript needs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

class PrintedLines;

// Told about what printing does, in order. The stream front end turns these into its
// transcript; the terminal front end uses them to ring the bell.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  virtual void cellWritten(std::uint8_t byte) = 0;  // a byte shown at the cursor's cell
  // A listener that takes runs hears the bytes shown one after another in cells of one row
  // once they are all in place, with one cellsWritten; any other hears each cell as it is
  // written (the terminal front end may draw the screen right then). The screen asks once,
  // when the listener is set.
  virtual bool takesRuns() const { return false; }
  virtual void cellsWritten(std::string_view bytes) {
    for (char c : bytes) cellWritten(static_cast<std::uint8_t>(c));
  }
  // A run whose bytes are all printable ASCII (32 to 126), as nearly every run is.
  virtual void printableCellsWritten(std::string_view bytes) { cellsWritten(bytes); }
  // Cells of one row whose bytes are printable ASCII or NUL (nearly every name read from a
  // file), then a move down when `movedDown` is set; by default as the run and the move down.
  virtual void shownCellsWritten(std::string_view bytes, bool movedDown) {
    cellsWritten(bytes);
    if (movedDown) this->movedDown();
  }
  // Rows of printable ASCII, an LF for each move down between them (writePlainRows), heard
  // by a listener that takes runs; by default as the runs and moves down they are made of.
  virtual void printableRowsWritten(std::string_view rows);
  virtual void movedDown() = 0;  // line end, write past column 80, or a scroll of rows 1-24
  virtual void cleared() = 0;    // clearScreen, or code 12
  virtual void beeped() = 0;     // code 7
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPrintRows = 24;  // printing never writes row 25

  Screen();
  void setListener(ScreenListener* listener);

  // One printed item: the room check, its bytes (the ten control codes act), then an
  // optional line end. An item of printable ASCII and NUL that fits in the row, as nearly
  // every name is, goes to a listener that takes runs as one run with its line end.
  void printItem(std::string_view item, bool lineEnd);
  // The same for an item whose every byte is printable ASCII (32 to 126): a label or a
  // count, which needs no look at its bytes and, when it fits in the row, goes to the
  // listener as one run.
  void printPlainItem(std::string_view item, bool lineEnd);
  // Bytes at the cursor with no room check (a prompt, "? ", echoed answers).
  void writeText(std::string_view text);
  // writeText for a text of printable ASCII alone (a prompt formed once): when it fits in
  // the rest of the row, one run with no look at its bytes.
  void writePlainText(std::string_view text);
  // writeText for a text of printable ASCII and LF (a line end) alone, as PrintedLines lays
  // out whole lines of printed items: each row's bytes go in at once, and a listener that
  // takes runs hears the whole text as one run.
  void writePlainRows(std::string_view rows);
  // The rows of PrintedLines laid out from the cursor's column, as writePlainRows writes
  // them; their line ends are known, so no byte is looked at.
  void writeLines(const PrintedLines& lines);
  // The control codes act; 28 to 31 stop at the edges of the print area (never wrap or
  // scroll), and 9 always writes at least one blank.
  void writeByte(std::uint8_t byte);
  void writeCell(std::uint8_t byte);  // always shown as a glyph (typed answer bytes)
  void lineEnd();
  void moveToColumn(int column);
  void clear();

  // Cursor, 1-based; column 81 is "past the end of the row".
  int row() const { return row_; }
  int column() const { return column_; }
  void setCursor(int row, int column);

  std::uint8_t cell(int row, int column) const;
  std::string rowText(int row) const;  // the 80 bytes of a row, as stored
  // Rows 1 to 25 as text with trailing blanks removed, joined with LF; for test messages.
  std::string dump() const;

 private:
  // A run of printable ASCII that fits in the rest of the cursor's row.
  void writeRun(std::string_view text);
  // writeText for a text that is not one printable run in the rest of the row: runs of
  // shown bytes where they fit, each other byte on its own.
  void writeMixedText(std::string_view text);
  // The cursor's part of a line end: down a row or a scroll, to column 1; returns the cells
  // of the row it comes to.
  std::uint8_t* moveDown();
  // The cells left in the cursor's row: none at column 81, past its end.
  std::size_t roomInRow() const { return static_cast<std::size_t>(kColumns - (column_ - 1)); }
  // Whether `size` bytes shown from the cursor fit in its row and go to the listener as one
  // run.
  bool fitsAsRun(std::size_t size) const {
    return runs_ && column_ <= kColumns && size <= roomInRow();
  }

  using Row = std::array<std::uint8_t, kColumns>;
  // The cells of a row, 1 to 25. Rows 1 to 24 are a ring that starts at top_, so a scroll
  // moves no cells: the old top row is blanked and becomes row 24.
  Row& rowCells(int row) { return cells_[rowIndex(row)]; }
  const Row& rowCells(int row) const { return cells_[rowIndex(row)]; }
  std::size_t rowIndex(int row) const {
    if (row > kPrintRows) return static_cast<std::size_t>(row - 1);
    const std::size_t index = top_ + static_cast<std::size_t>(row - 1);  // below 48
    return index < kPrintRows ? index : index - kPrintRows;
  }

  std::array<Row, kRows> cells_{};
  std::size_t top_ = 0;
  int row_ = 1;
  int column_ = 1;
  ScreenListener* listener_ = nullptr;
  bool runs_ = true;  // the listener (if any) takes runs
};

}  // namespace common
