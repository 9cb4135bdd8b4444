#include "platform/windows/console_port.h"

namespace platform::windows {

// Until the console has a front end of its own, a console is served by the stream front end.
std::unique_ptr<common::TerminalPort> openConsolePort() { return nullptr; }

std::unique_ptr<common::Speaker> makeConsoleSpeaker() { return nullptr; }

}  // namespace platform::windows
