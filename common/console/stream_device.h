#pragma once
// The stream front end for scripts and pipes: answers are lines of standard input; the
// output is every cell written as UTF-8, LF at each move down, FF at each clear.

#include <memory>
#include <string_view>

#include "common/answers/stream_input.h"
#include "common/console/console_device.h"

namespace common {

// What the stream front end reads its answers from and writes its output to: the standard
// input and output of the system it runs on.
class StreamPort : public ByteSource {
 public:
  // Writes all the bytes; false once the output cannot take any more (a closed pipe, a full
  // disk), after which the rest of the output is dropped.
  virtual bool write(std::string_view bytes) = 0;
  // Whether a break (Ctrl+C) has come since the last clearBreak.
  virtual bool breakRequested() = 0;
  virtual void clearBreak() = 0;
  // The exit status a break ends the run with (128 and the signal's number); 130 by default.
  virtual int breakStatus() { return 130; }
};

std::unique_ptr<ConsoleDevice> makeStreamDevice(std::unique_ptr<StreamPort> port);

}  // namespace common
