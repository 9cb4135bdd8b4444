#pragma once
// The terminal front end: raw termios, the 80 x 25 model drawn in the top-left corner,
// our own key decoder.

#include <memory>

#include "common/console/console_device.h"

namespace common {

// Null when the terminal cannot be set up (the caller then uses the stream front end).
std::unique_ptr<ConsoleDevice> makeTerminalDevice();

}  // namespace common
