#include "common/terminal_device.h"

namespace common {

// Not yet able to take over a terminal: the caller falls back to the stream front end.
std::unique_ptr<ConsoleDevice> makeTerminalDevice() { return nullptr; }

}  // namespace common
