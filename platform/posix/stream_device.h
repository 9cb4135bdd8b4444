#pragma once
// The stream front end over file descriptors, and the signals it answers.

#include <memory>

#include "common/console/console_device.h"

namespace common {

// Reads from the file descriptor `input` and writes to `output`.
std::unique_ptr<ConsoleDevice> makeStreamDevice(int input, int output);

// Lets SIGINT act as Ctrl+C while the stream front end runs (it cuts a wait for input short
// and the Console ends the program with "*Break*"), and keeps a closed output pipe from
// killing the program halfway through writing its report: output that cannot be written is
// dropped and the run goes on to its normal end.
void installStreamSignals();

}  // namespace common
