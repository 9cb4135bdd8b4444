#pragma once
// The terminal as the terminal front end uses it: raw bytes in with a wait, frames out, its
// size, and handing it back. The real one sits on a tty in raw mode; tests use a fake.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/answers/keys.h"
#include "common/screen/terminal_painter.h"

namespace common {

class TerminalPort {
 public:
  virtual ~TerminalPort() = default;

  struct Input {
    enum class Kind {
      Bytes,        // `bytes` holds what one read returned
      Keys,         // `keys` holds keys the terminal told as keys (a console's input records)
      Timeout,      // the wait ran out with nothing read
      Redraw,       // the terminal was resized or came back from a stop: draw it all again
      Interrupted,  // SIGINT: a break, as Ctrl+C
      Ended,        // end of file or hangup: no key will ever come
    };
    Input() = default;
    Input(Kind k, std::string b, std::vector<Key> told = {})
        : kind(k), bytes(std::move(b)), keys(std::move(told)) {}

    Kind kind = Kind::Bytes;
    std::string bytes;
    std::vector<Key> keys;
  };

  // Waits for input for at most `waitMs` milliseconds, or without limit when negative.
  virtual Input read(int waitMs) = 0;
  // Writes one frame, all of it.
  virtual void write(std::string_view bytes) = 0;
  virtual TerminalSize size() = 0;
  // True once for each SIGINT that read() has not yet reported; reading it clears it.
  virtual bool takeInterrupt() = 0;
  // Stops the program as SIGTSTP does: the terminal handed back first, taken again (raw mode,
  // the whole screen drawn) once it continues. Nothing on a terminal without job control.
  virtual void suspend() {}
  // Drops whatever was typed and not yet read.
  virtual void discardInput() = 0;
  // The bytes that hand the terminal back if the program is killed before release().
  virtual void prepareRelease(std::string_view lastBytes) = 0;
  // Writes the last bytes and puts the terminal back as it was found; later calls do nothing.
  virtual void release(std::string_view lastBytes) = 0;
};

}  // namespace common
