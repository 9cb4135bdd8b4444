#pragma once
// The stream front end for scripts and pipes: answers are lines of standard input; the
// output is every cell written as UTF-8, LF at each move down, FF at each clear.

#include <cstdio>
#include <memory>

#include "common/console_device.h"

namespace common {

// Reads from the file descriptor `input` and writes to `output`.
std::unique_ptr<ConsoleDevice> makeStreamDevice(int input, int output);

// Lets SIGINT act as Ctrl+C while the stream front end runs (it cuts a wait for input short
// and the Console ends the program with "*Break*"), and keeps a closed output pipe from
// killing the program halfway through writing its report: output that cannot be written is
// dropped and the run goes on to its normal end.
void installStreamSignals();

}  // namespace common
