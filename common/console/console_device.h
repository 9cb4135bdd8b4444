#pragma once
// The platform seam of the console: a terminal, a stream of lines, or a test fake.
// Program code never sees it; it talks to Console (console.h).

#include <memory>
#include <string>

#include "common/screen/screen.h"
#include "common/tones/tones.h"

namespace common {

struct LineInput {
  enum class Status { Line, Break, EndOfInput };
  Status status = Status::Line;
  std::string text;  // at most 255 bytes
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // The same screen for the device's whole life (the Console asks for it once).
  virtual Screen& screen() = 0;

  // Reads one answer, echoing it at the cursor as it is typed. Returns with the cursor
  // just behind the echoed text; the caller writes the line end after Enter.
  virtual LineInput readLine() = 0;

  // "Hit any key": discards keys typed ahead, then waits for one key. Returns false when
  // the input has ended (the program then goes on to its exit).
  virtual bool waitForKey() = 0;

  virtual void discardTypeAhead() = 0;

  // A beep of the line editor or of code 7.
  virtual void beep() = 0;

  // True once SIGINT asked for a break (stream front end); the Console then ends the
  // program as Ctrl+C would.
  virtual bool breakRequested() = 0;
  // The exit status of a run that a break ended: 130, as after SIGINT, unless the break came
  // from another signal taken as one.
  virtual int breakStatus() { return 130; }

  // Shows the current screen (terminal front end); the others need not.
  virtual void refresh() {}

  // The clock and speaker that tones use in this front end, and their timing.
  virtual Clock& clock() = 0;
  virtual Speaker& speaker() = 0;
  virtual Tones::Timing toneTiming() const = 0;

  // Hands the terminal back in order (terminal front end); safe to call twice.
  virtual void restore() {}
};

}  // namespace common
