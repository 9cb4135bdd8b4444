/*
 * Cuts, converts and compares text byte by byte, with no regard to locale or multi-byte
 * characters. Each string returned is a fresh copy, so it outlives the text it came from.
 * Arguments are checked before any cast or cut, and a bad one leaves through illegalFunctionCall,
 * which throws; upperCase and endsWithNoCase take any text.
 */
#include "common/text/strings.h"

#include <algorithm>

#include "common/program/failure.h"

namespace common {

namespace {

[[noreturn]] void illegalFunctionCall() {
  throw Failure(Fault::IllegalFunctionCall, {Operation::StringOperation, 0});
}

}  // namespace

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Only a to z change; bytes above 127 are left as they are, whatever they show.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string leftPart(std::string_view text, std::int64_t count) {
  if (count < 0) illegalFunctionCall();
  // The negative check must come first: as an unsigned number -1 would be huge and return the
  // whole text.
  if (static_cast<std::uint64_t>(count) >= text.size()) return std::string(text);
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string rightPart(std::string_view text, std::int64_t count) {
  if (count < 0) illegalFunctionCall();
  // No filling: a text shorter than the count comes back whole.
  if (static_cast<std::uint64_t>(count) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(count)));
}

std::string middlePart(std::string_view text, std::int64_t start, std::int64_t count) {
  if (start < 1 || count < 0) illegalFunctionCall();
  const auto from = static_cast<std::uint64_t>(start - 1);
  // Positions count from 1, and a start past the end gives an empty text, not a failure. From
  // "ABCDE", start 4 and count 9 give from = 3, and the count is clipped to 2: "DE".
  if (from >= text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(from),
                                 static_cast<std::size_t>(std::min<std::uint64_t>(
                                     static_cast<std::uint64_t>(count), text.size() - from))));
}

int firstByteCode(std::string_view text) {
  if (text.empty()) illegalFunctionCall();
  // Through unsigned char, byte 0xE9 gives 233 even where char is signed.
  return static_cast<unsigned char>(text.front());
}

std::string textFromCode(std::int64_t code) {
  if (code < 0 || code > 255) illegalFunctionCall();
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

bool endsWithNoCase(std::string_view name, std::string_view suffix) {
  // Without this the subtraction below would wrap around.
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace common
