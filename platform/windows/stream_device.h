#pragma once
// The stream front end over the standard handles of a Windows process, and the console's
// Ctrl+C and Ctrl+Break, which it answers as a break.

#include <memory>

#include "common/console/console_device.h"

namespace platform::windows {

// Reads standard input and writes standard output as they are, bytes in and bytes out:
// nothing adds a CR to the output, and answers end at LF with a CR before it dropped.
std::unique_ptr<common::ConsoleDevice> makeStreamDevice();

// Lets Ctrl+C and Ctrl+Break act as a break while the stream front end runs: a wait for
// input is cut short and the Console ends the program with "*Break*".
void installStreamBreak();

}  // namespace platform::windows
