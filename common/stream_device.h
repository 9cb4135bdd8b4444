#pragma once
// The stream front end for scripts and pipes: answers are lines of standard input; the
// output is every cell written as UTF-8, LF at each move down, FF at each clear.

#include <cstdio>
#include <memory>

#include "common/console_device.h"

namespace common {

// Reads from the file descriptor `input` and writes to `output`.
std::unique_ptr<ConsoleDevice> makeStreamDevice(int input, int output);

}  // namespace common
