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

// The short form of a count below 1000 at `out`, four bytes written; returns its end.
char* putSmallForm(std::size_t count, char* out) {
  std::memcpy(out, kSmallCountForms.cell[count].data(), 4);
  return out + kSmallCountForms.length[count];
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

void FixedRows::append(std::string_view more) {
  assert(std::all_of(more.begin(), more.end(), [](char c) {
    return c == '\n' || isPrintableAscii(static_cast<std::uint8_t>(c));
  }));
  std::size_t rowStart = lineEnds.empty() ? 0 : lineEnds.back() + 1;
  const auto rowDone = [&](std::size_t end) {
    if (lineEnds.empty()) {
      firstRow = end - rowStart;
    } else if (end - rowStart > static_cast<std::size_t>(PrintedLines::kColumns)) {
      laterRowsFit = false;
    }
  };
  const std::size_t from = text.size();
  text.append(more);
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    rowDone(i);
    lineEnds.push_back(i);
    rowStart = i + 1;
  }
  rowDone(text.size());  // the row behind the last line end, so far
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

void BlockLayout::text(std::string_view rows) {
  (steps_.empty() ? lead_ : steps_.back().behind).append(rows);
  mostBytes_ += rows.size();
  for (const char c : rows) {
    if (c != '\n') {
      ++rowBound_;
      continue;
    }
    if (!rowEnded_) {
      firstRowBound_ = rowBound_;
    } else if (rowBound_ > static_cast<std::size_t>(kWidth)) {
      laterRowsFit_ = false;
    }
    rowEnded_ = true;
    rowBound_ = 0;
    ++lineEnds_;
  }
}

void BlockLayout::add(const Step& step, std::size_t most) {
  steps_.push_back(step);
  rowBound_ += most;
  mostBytes_ += most;
}

void BlockLayout::count(std::size_t source) {
  countSources_.push_back(source);
  add({Kind::Count, static_cast<std::uint32_t>(source), 0, {}}, 5);  // " 999 "
}

void BlockLayout::countRow(std::span<const std::size_t> sources) {
  // As printCountRow: at most 20 cells, and a row of none is its line end alone.
  sources = sources.first(std::min<std::size_t>(sources.size(), kWidth / 4));
  if (sources.empty()) {
    text("\n");
    return;
  }
  add({Kind::CountRow,
       static_cast<std::uint32_t>(rowSources_.size()),
       static_cast<std::uint32_t>(sources.size()),
       {}},
      4 * sources.size());
  rowSources_.insert(rowSources_.end(), sources.begin(), sources.end());
  text("\n");
}

void BlockLayout::whole(std::size_t source) {
  add({Kind::Whole, static_cast<std::uint32_t>(source), 0, {}}, 21);  // "-9223372036854775808 "
}

void BlockLayout::slot(std::size_t source, std::size_t width) {
  slots_.push_back({source, width});
  add({Kind::Slot, static_cast<std::uint32_t>(source), static_cast<std::uint32_t>(width), {}},
      width);
}

void PrintedLines::growFor(std::size_t bytes, std::size_t lines) {
  if (bytes_.size() - size_ < bytes)
    bytes_.resize(std::max(bytes_.size() * 2, std::max<std::size_t>(size_ + bytes, 2048)));
  if (lineEnds_.size() - lines_ < lines)
    lineEnds_.resize(std::max(lineEnds_.size() * 2, std::max<std::size_t>(lines_ + lines, 64)));
}

bool PrintedLines::blockFits(const BlockLayout& block, const BlockValues& values) const {
  if (!block.laterRowsFit() || block.firstRowBound() > room()) return false;
  for (const std::size_t source : block.countSources_)
    if (values.counts[source] >= SmallCountForms::kCount) return false;
  for (const BlockLayout::SlotBound& slot : block.slots_)
    if (values.texts[slot.source].size() > slot.width) return false;
  return true;
}

void PrintedLines::printBlock(const BlockLayout& block, const BlockValues& values) {
  if (!blockFits(block, values)) {
    printBlockItems(block, values);
    return;
  }
  // Every row fits where it stands: the bytes go in one after another, with no room check.
  // What the steps read is held in locals, as the bytes written might alias it.
  reserve(block.mostBytes_, block.lineEnds_);
  char* const start = bytes_.data() + size_;
  const char* rowStart = nullptr;  // behind the last line end written, if any
  std::size_t* ends = lineEnds_.data() + lines_;
  const std::uint64_t* const counts = values.counts.data();
  const std::size_t* const rowSources = block.rowSources_.data();
  char* out = putRows(block.lead_, start, ends, rowStart);
  for (const BlockLayout::Step& step : block.steps_) {
    switch (step.kind) {
      case BlockLayout::Kind::Count: {
        out = putSmallForm(counts[step.at], out);
        *out++ = ' ';
        break;
      }
      case BlockLayout::Kind::CountRow: {
        // Each cell but the last filled with blanks to the next one's column; four at a
        // time while there are, as a row has 15 to 20.
        const std::size_t* source = rowSources + step.at;
        const std::size_t* const last = source + (step.size - 1);
        for (; last - source >= 4; source += 4, out += 16) {
          putCountCell(counts[source[0]], out);
          putCountCell(counts[source[1]], out + 4);
          putCountCell(counts[source[2]], out + 8);
          putCountCell(counts[source[3]], out + 12);
        }
        for (; source != last; ++source, out += 4) putCountCell(counts[*source], out);
        out += putCountCell(counts[*last], out);
        break;
      }
      case BlockLayout::Kind::Whole: {
        const std::int64_t value = values.wholes[step.at];
        if (value >= 0 && value < static_cast<std::int64_t>(SmallCountForms::kCount)) {
          out = putSmallForm(static_cast<std::size_t>(value), out);
        } else {
          const NumberText form = wholeText(value);
          const std::string_view text = form.view();
          std::memcpy(out, text.data(), text.size());
          out += text.size();
        }
        *out++ = ' ';
        break;
      }
      case BlockLayout::Kind::Slot: {
        const std::string_view text = values.texts[step.at];
        assert(printableRun(text) == text.size());
        std::memcpy(out, text.data(), text.size());
        out += text.size();
        break;
      }
    }
    out = putRows(step.behind, out, ends, rowStart);
  }
  size_ += static_cast<std::size_t>(out - start);
  lines_ = static_cast<std::size_t>(ends - lineEnds_.data());
  if (rowStart == nullptr) {
    column_ += static_cast<int>(out - start);
  } else {
    column_ = 1 + static_cast<int>(out - rowStart);
  }
}

void PrintedLines::printBlockItems(const BlockLayout& block, const BlockValues& values) {
  printRows(block.lead_);
  for (const BlockLayout::Step& step : block.steps_) {
    switch (step.kind) {
      case BlockLayout::Kind::Count:
        printCount(values.counts[step.at], false);
        break;
      case BlockLayout::Kind::CountRow: {
        // Then the line end, the first byte of the text behind it.
        std::array<std::uint64_t, BlockLayout::kWidth / 4> counts;
        for (std::uint32_t i = 0; i < step.size; ++i)
          counts[i] = values.counts[block.rowSources_[step.at + i]];
        char line[kColumns];
        print(std::string_view(line, putCountRow(std::span(counts).first(step.size), line)), false);
        break;
      }
      case BlockLayout::Kind::Whole:
        printNumber(values.wholes[step.at], false);
        break;
      case BlockLayout::Kind::Slot:
        print(values.texts[step.at], false);
        break;
    }
    printRows(step.behind);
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
