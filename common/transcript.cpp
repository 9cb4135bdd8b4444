#include "common/transcript.h"

#include <utility>

#include "common/cp437.h"

namespace common {

TranscriptWriter::TranscriptWriter(std::string& out, std::function<void()> onBeep,
                                   std::size_t fullAt, std::function<void()> onFull)
    : out_(out), onBeep_(std::move(onBeep)), fullAt_(fullAt), onFull_(std::move(onFull)) {}

// Every cell of the screen passes through here, so it only appends the glyph's bytes; the
// printable ASCII bytes, nearly every cell, are their own glyphs.
void TranscriptWriter::cellWritten(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    out_.push_back(static_cast<char>(byte));
  } else {
    out_ += cp437Utf8(byte);
  }
  added();
}

void TranscriptWriter::cellsWritten(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out_.push_back(c);
    } else {
      out_ += cp437Utf8(byte);
    }
  }
  added();
}

void TranscriptWriter::movedDown() {
  out_ += '\n';
  added();
}

void TranscriptWriter::cleared() {
  out_ += '\f';
  added();
}

void TranscriptWriter::beeped() {
  if (onBeep_) onBeep_();
}

}  // namespace common
