#pragma once
// The console operations that the programs use: printing, column positioning, clearing,
// prompted answers with their rejection, tones and the normal end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/console/console_device.h"
#include "common/screen/printed_lines.h"
#include "common/tones/tones.h"

namespace common {

enum class LineEnd { No, Yes };

// A question's prompt and its "? ", formed once: a question asked again and again (a pause)
// puts it on the screen with no look at its bytes and nothing built.
class Prompt {
 public:
  explicit Prompt(std::string_view text);
  std::string_view line() const { return line_; }  // the text, then "? "
  bool plain() const { return plain_; }            // all of it printable ASCII

 private:
  std::string line_;
  bool plain_ = false;
};

class Console {
 public:
  explicit Console(ConsoleDevice& device);

  void printText(std::string_view text, LineEnd end);
  // printText for a text of printable ASCII only (32 to 126): labels, headings, counts.
  void printPlain(std::string_view text, LineEnd end);
  void printNumber(float value, LineEnd end);         // signed short form and one blank
  void printNumber(std::int64_t value, LineEnd end);  // whole values (lengths, offsets)
  void printCount(std::uint64_t count, LineEnd end);  // a counter, shown as a single
  // A row of counters from column 1, at most 20: count i in column 4i + 1, shown as the
  // last four characters of its form (so 12345 shows as 2345), then a line end.
  void printCountRow(std::span<const std::uint64_t> counts);
  // Lines of printed items laid out from the cursor's column, then printed in one go with
  // printLines, as the items one by one would print them; nothing may be printed between.
  // The lines are the console's own, emptied at each call.
  PrintedLines& linesHere() {
    lines_.restart(screen_.column());
    return lines_;
  }
  void printLines(const PrintedLines& lines);
  void moveToColumn(int column);
  void clearScreen();

  // Prompt, "? ", the typed line, a line end; refused lines show "Redo from start" and
  // ask again. Ctrl+C throws BreakRequested, the end of input throws InputEnded.
  std::string askText(std::string_view prompt);
  std::string askText(const Prompt& prompt);
  std::int16_t askWholeNumber(std::string_view prompt);

  void tone(int hz, double ticks);

  [[noreturn]] void endProgram();

  Screen& screen() { return screen_; }
  ConsoleDevice& device() { return device_; }
  Tones& tones() { return tones_; }

 private:
  void checkBreak();  // SIGINT in the stream front end acts as Ctrl+C at the next operation
  std::string readAnswer(const Prompt& prompt);
  void refuse(std::string_view reason);  // the rejection display, then the question again

  ConsoleDevice& device_;
  Screen& screen_;  // the device's, asked for once
  Tones tones_;
  PrintedLines lines_;
};

// How a typed line reads as an answer; used by askText and askWholeNumber.
struct TextAnswer {
  bool accepted = false;
  std::string text;
};
TextAnswer parseTextAnswer(std::string_view line);
// Whether a line reads as a text answer just as it was typed, as nearly every one does:
// empty, or with no blank at either end, no double quote first and no comma.
bool isTextAsTyped(std::string_view line);

struct WholeNumberAnswer {
  enum class Status { Accepted, Redo, Overflow, TypeMismatch };
  Status status = Status::Redo;
  std::int16_t value = 0;
};
WholeNumberAnswer parseWholeNumberAnswer(std::string_view line);

}  // namespace common
