#include "common/screen/printed_lines.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/screen/screen.h"
#include "common/text/number_text.h"

namespace common {
namespace {

static_assert(PrintedLines::kColumns == Screen::kColumns);

// Writes the last four characters of a count's text over `cell`, four bytes filled with
// blanks, and says how many there are.
std::size_t putCountCell(std::uint64_t count, char* cell) {
  if (count < SmallCountForms::kCount) {
    std::memcpy(cell, kSmallCountForms.cell[count].data(), 4);
    return kSmallCountForms.length[count];
  }
  std::memset(cell, ' ', 4);
  const NumberText form = countText(count);
  const std::string_view text = form.right(4);
  std::memcpy(cell, text.data(), text.size());
  return text.size();
}

}  // namespace

std::size_t putLargeCountItem(std::uint64_t count, char* out) {
  const NumberText form = countText(count);
  const std::string_view text = form.view();
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = ' ';
  return text.size() + 1;
}

// The row is one printed line: each count but the last filled with blanks to the next one's
// column, as moving there would fill it.
std::size_t putCountRow(std::span<const std::uint64_t> counts, char* line) {
  constexpr std::size_t kMostCells = Screen::kColumns / 4;
  const std::size_t cells = std::min(counts.size(), kMostCells);
  if (cells == 0) return 0;
  for (std::size_t i = 0; i + 1 < cells; ++i) putCountCell(counts[i], line + 4 * i);
  // Only the last cell ends with its text.
  return 4 * (cells - 1) + putCountCell(counts[cells - 1], line + 4 * (cells - 1));
}

void PrintedLines::grow(std::size_t more) {
  if (bytes_.size() - size_ < more)
    bytes_.resize(std::max(bytes_.size() * 2, std::max<std::size_t>(size_ + more, 2048)));
  if (lines_ == lineEnds_.size()) lineEnds_.resize(std::max<std::size_t>(lineEnds_.size() * 2, 64));
}

void PrintedLines::printAcrossRows(std::string_view item) {
  if (column_ != 1) lineEnd();
  while (!item.empty()) {
    if (column_ > kColumns) lineEnd();
    const std::string_view part = item.substr(0, room());
    append(part);
    column_ += static_cast<int>(part.size());
    item.remove_prefix(part.size());
  }
}

FixedRows::FixedRows(std::string rowText) : text(std::move(rowText)) {
  assert(std::all_of(text.begin(), text.end(), [](char c) {
    return c == '\n' || isPrintableAscii(static_cast<std::uint8_t>(c));
  }));
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    if (lineEnds.empty()) {
      firstRow = i - start;
    } else if (i - start > static_cast<std::size_t>(PrintedLines::kColumns)) {
      laterRowsFit = false;
    }
    if (i < text.size()) lineEnds.push_back(i);
    start = i + 1;
  }
}

void PrintedLines::printRows(const FixedRows& rows) {
  const std::string_view text = rows.text;
  if (rows.firstRow > room() || !rows.laterRowsFit) {
    // A piece that does not fit in the rest of its row: each one the general way.
    for (std::size_t at = 0;;) {
      const std::size_t lf = std::min(text.find('\n', at), text.size());
      print(text.substr(at, lf - at), lf < text.size());
      if (lf == text.size()) return;
      at = lf + 1;
    }
  }
  if (bytes_.size() - size_ < text.size()) grow(text.size());
  std::memcpy(bytes_.data() + size_, text.data(), text.size());
  for (const std::size_t end : rows.lineEnds) {
    if (lines_ == lineEnds_.size()) grow(0);
    lineEnds_[lines_++] = size_ + end;
  }
  size_ += text.size();
  if (rows.lineEnds.empty()) {
    column_ += static_cast<int>(text.size());
  } else {
    column_ = 1 + static_cast<int>(text.size() - (rows.lineEnds.back() + 1));
  }
}

void PrintedLines::printNumber(std::int64_t value, bool lineEnd) {
  // Below 1000 a whole value's short form is a small count's: a blank and its digits.
  if (value >= 0 && value < 1000) {
    printCount(static_cast<std::uint64_t>(value), lineEnd);
    return;
  }
  const NumberText form = wholeText(value);
  const std::string_view text = form.view();
  char item[sizeof(NumberText) + 1];
  std::memcpy(item, text.data(), text.size());
  item[text.size()] = ' ';
  print(std::string_view(item, text.size() + 1), lineEnd);
}

void PrintedLines::printCountRow(std::span<const std::uint64_t> counts) {
  if (column_ == 1) {
    // From the start of a row the row always fits: it is written in place.
    if (bytes_.size() - size_ < Screen::kColumns) grow(Screen::kColumns);
    size_ += putCountRow(counts, bytes_.data() + size_);
    lineEnd();
    return;
  }
  char line[Screen::kColumns];
  print(std::string_view(line, putCountRow(counts, line)), true);
}

}  // namespace common
