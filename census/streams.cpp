#include "census/streams.h"

#include <cstdio>

#include "platform/platform.h"

namespace census {

StandardStreams::StandardStreams() : outputOnTerminal_(platform::standardOutputIsTerminal()) {}

// Rows come in whole rows; on a terminal each piece is written at once, so that the progress
// line drawn after it never stands on a row the buffer had cut in two.
bool StandardStreams::output(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) outputFailed_ = true;
  if (outputOnTerminal_ && std::fflush(stdout) != 0) outputFailed_ = true;
  return !outputFailed_;
}

void StandardStreams::error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void StandardStreams::progress(std::string_view line) { platform::showErrorLine(line); }

bool StandardStreams::outputIsTerminal() { return platform::standardOutputIsTerminal(); }
bool StandardStreams::errorIsTerminal() { return platform::standardErrorIsTerminal(); }
std::size_t StandardStreams::errorColumns() { return platform::standardErrorColumns(); }
std::size_t StandardStreams::input(std::span<std::uint8_t> buffer, bool& failed) {
  return platform::readStandardInput(buffer, failed);
}
int StandardStreams::interruption() { return platform::interruptionStatus(); }

}  // namespace census
