#pragma once
// The Windows console under the terminal front end: its keyboard read as input records,
// the painter's frames drawn cell by cell through the console's own calls, and its modes
// handed back on every way out; and the tones of that front end through the sound card.

#include <memory>

#include "common/console/terminal_port.h"
#include "common/tones/tones.h"

namespace platform::windows {

// Null when standard input and output are not both a usable console.
std::unique_ptr<common::TerminalPort> openConsolePort();

// The speaker of the console front end (tones on a worker thread).
std::unique_ptr<common::Speaker> makeConsoleSpeaker();

}  // namespace platform::windows
