#pragma once
// The Windows console under the terminal front end.

#include <memory>

#include "common/terminal_port.h"
#include "common/tones.h"

namespace platform::windows {

// Null when standard input and output are not both a usable console.
std::unique_ptr<common::TerminalPort> openConsolePort();
// The speaker of the console front end (tones on a worker thread).
std::unique_ptr<common::Speaker> makeConsoleSpeaker();

}  // namespace platform::windows
