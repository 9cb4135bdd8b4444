#include "common/console/console.h"

#include <algorithm>
#include <cstring>

#include "common/program/failure.h"
#include "common/text/number_text.h"

namespace common {
namespace {

constexpr std::string_view kRedo = "Redo from start";

// Writes the last four characters of a count's text over `cell` and says how many there
// are. Nearly every count shown is below 1000, a blank and at most three digits, which
// are written here directly; the others take the general form.
std::size_t putCountCell(std::uint64_t count, char* cell) {
  if (count < 1000) return putSmallCount(count, cell);
  const NumberText form = countText(count);
  const std::string_view text = form.right(4);
  for (std::size_t k = 0; k < text.size(); ++k) cell[k] = text[k];
  return text.size();
}

}  // namespace

Console::Console(ConsoleDevice& device)
    : device_(device), tones_(device.clock(), device.speaker(), device.toneTiming()) {}

void Console::checkBreak() {
  if (device_.breakRequested()) throw BreakRequested{};
}

void Console::printText(std::string_view text, LineEnd end) {
  checkBreak();
  device_.screen().printItem(text, end == LineEnd::Yes);
}

void Console::printPlain(std::string_view text, LineEnd end) {
  checkBreak();
  device_.screen().printPlainItem(text, end == LineEnd::Yes);
}

// A number is printed as its text and one blank, one item: the blank joins the text it
// follows rather than a second string being built for the pair.
void Console::printNumber(float value, LineEnd end) {
  std::string item = shortForm(value);
  item += ' ';
  printPlain(item, end);
}

void Console::printNumber(std::int64_t value, LineEnd end) {
  std::string item = shortForm(value);
  item += ' ';
  printPlain(item, end);
}

void Console::printCount(std::uint64_t count, LineEnd end) {
  const NumberText form = countText(count);
  const std::string_view text = form.view();
  char item[sizeof(NumberText) + 1];
  std::memcpy(item, text.data(), text.size());
  item[text.size()] = ' ';
  printPlain(std::string_view(item, text.size() + 1), end);
}

// The row is one printed line: each count but the last filled with blanks to the next one's
// column, as moving there would fill it.
void Console::printCountRow(std::span<const std::uint64_t> counts) {
  constexpr std::size_t kMostCells = Screen::kColumns / 4;
  char line[Screen::kColumns];
  std::size_t size = 0;
  const std::size_t cells = std::min(counts.size(), kMostCells);
  for (std::size_t i = 0; i < cells; ++i) {
    // Every cell is four bytes, blanks first and the text over them; only the last one
    // ends with its text.
    char* cell = line + size;
    std::memset(cell, ' ', 4);
    const std::size_t length = putCountCell(counts[i], cell);
    size += i + 1 < cells ? 4 : length;
  }
  printPlain(std::string_view(line, size), LineEnd::Yes);
}

void Console::moveToColumn(int column) {
  checkBreak();
  device_.screen().moveToColumn(column);
}

void Console::clearScreen() {
  checkBreak();
  device_.screen().clear();
}

std::string Console::readAnswer(std::string_view prompt) {
  checkBreak();
  Screen& screen = device_.screen();
  screen.writeText(prompt);
  screen.writeText("? ");
  LineInput input = device_.readLine();
  switch (input.status) {
    case LineInput::Status::Line:
      break;
    case LineInput::Status::Break:
      throw BreakRequested{};
    case LineInput::Status::EndOfInput:
      throw InputEnded{};
  }
  screen.lineEnd();
  return std::move(input.text);
}

void Console::refuse(std::string_view reason) {
  Screen& screen = device_.screen();
  screen.lineEnd();
  if (!reason.empty()) {
    screen.writeText(reason);
    screen.lineEnd();
  }
  screen.writeText(kRedo);
  screen.lineEnd();
}

std::string Console::askText(std::string_view prompt) {
  for (;;) {
    TextAnswer answer = parseTextAnswer(readAnswer(prompt));
    if (answer.accepted) return std::move(answer.text);
    refuse({});
  }
}

std::int16_t Console::askWholeNumber(std::string_view prompt) {
  for (;;) {
    const WholeNumberAnswer answer = parseWholeNumberAnswer(readAnswer(prompt));
    switch (answer.status) {
      case WholeNumberAnswer::Status::Accepted:
        return answer.value;
      case WholeNumberAnswer::Status::Redo:
        refuse({});
        break;
      case WholeNumberAnswer::Status::Overflow:
        refuse("Overflow");
        break;
      case WholeNumberAnswer::Status::TypeMismatch:
        refuse("Type mismatch");
        break;
    }
  }
}

void Console::tone(int hz, double ticks) {
  // The screen is shown before a tone that may have to wait for the one before it.
  device_.refresh();
  tones_.tone(hz, ticks);
}

void Console::endProgram() { throw ProgramEnd{0}; }

}  // namespace common
