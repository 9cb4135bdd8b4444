/*
 * Carries out printing, questions and tones on one device's screen and speaker. Printing and
 * cursor operations look for a requested break first, so BreakRequested is thrown before anything
 * is drawn. A question is a loop: readAnswer shows the prompt and takes a line, a parser judges
 * it, and refuse reports a rejected line before the prompt comes again.
 */
#include "common/console/console.h"

#include <algorithm>
#include <cstring>

#include "common/program/failure.h"
#include "common/text/cp437.h"
#include "common/text/number_text.h"

namespace common {
namespace {

constexpr std::string_view kRedo = "Redo from start";

}  // namespace

// Only references to the device and its screen are kept, so the device must outlive the console.
Console::Console(ConsoleDevice& device)
    : device_(device),
      screen_(device.screen()),
      tones_(device.clock(), device.speaker(), device.toneTiming()) {}

void Console::checkBreak() {
  if (device_.breakRequested()) throw BreakRequested{};
}

void Console::printText(std::string_view text, LineEnd end) {
  checkBreak();
  screen_.printItem(text, end == LineEnd::Yes);
}

void Console::printPlain(std::string_view text, LineEnd end) {
  checkBreak();
  screen_.printPlainItem(text, end == LineEnd::Yes);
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
  char item[32];
  printPlain(std::string_view(item, putCountItem(count, item)), end);
}

// At four characters a count, 20 counts fill 80 characters; the buffer holds one screen row, so
// the caller must not pass more.
void Console::printCountRow(std::span<const std::uint64_t> counts) {
  char line[Screen::kColumns];
  printPlain(std::string_view(line, putCountRow(counts, line)), LineEnd::Yes);
}

void Console::printLines(const PrintedLines& lines) {
  checkBreak();
  screen_.writeLines(lines);
}

void Console::moveToColumn(int column) {
  checkBreak();
  screen_.moveToColumn(column);
}

void Console::clearScreen() {
  checkBreak();
  screen_.clear();
}

Prompt::Prompt(std::string_view text) {
  line_.reserve(text.size() + 2);
  line_ += text;
  line_ += "? ";
  plain_ = printableRun(line_) == line_.size();
}

std::string Console::readAnswer(const Prompt& prompt) {
  checkBreak();
  if (prompt.plain()) {
    screen_.writePlainText(prompt.line());
  } else {
    screen_.writeText(prompt.line());
  }
  // A break during the wait comes back as a status, not through checkBreak. Break and end of input
  // both throw, which drops any partial text and skips the line end below.
  LineInput input = device_.readLine();
  switch (input.status) {
    case LineInput::Status::Line:
      break;
    case LineInput::Status::Break:
      throw BreakRequested{};
    case LineInput::Status::EndOfInput:
      throw InputEnded{};
  }
  screen_.lineEnd();
  return std::move(input.text);
}

// After "Overflow" the reason and the redo text each get their own line; an empty reason adds no
// line.
void Console::refuse(std::string_view reason) {
  screen_.lineEnd();
  if (!reason.empty()) {
    screen_.writeText(reason);
    screen_.lineEnd();
  }
  screen_.writeText(kRedo);
  screen_.lineEnd();
}

std::string Console::askText(std::string_view prompt) { return askText(Prompt(prompt)); }

std::string Console::askText(const Prompt& prompt) {
  for (;;) {
    std::string line = readAnswer(prompt);
    // A line such as SMITH, J has a comma and so goes on to the parser.
    if (isTextAsTyped(line)) return line;  // an Enter at a pause, nearly every name
    TextAnswer answer = parseTextAnswer(line);
    if (answer.accepted) return std::move(answer.text);
    refuse({});
  }
}

std::int16_t Console::askWholeNumber(std::string_view text) {
  const Prompt prompt(text);
  for (;;) {
    // The parser's view is of a temporary string that dies with this statement; the result holds
    // just a status and a number, so it stays valid.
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

// Leaving by exception lets the callers' destructors run as the stack unwinds to a handler.
void Console::endProgram() { throw ProgramEnd{0}; }

}  // namespace common
