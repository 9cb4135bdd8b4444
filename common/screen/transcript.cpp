#include "common/screen/transcript.h"

#include <utility>

#include "common/text/cp437.h"

namespace common {

TranscriptWriter::TranscriptWriter(std::string& out, std::function<void()> onBeep,
                                   std::size_t fullAt, std::function<void()> onFull)
    : out_(out), onBeep_(std::move(onBeep)), fullAt_(fullAt), onFull_(std::move(onFull)) {}

// Every cell of the screen passes through here, so it only appends the glyph's bytes.
void TranscriptWriter::cellWritten(std::uint8_t byte) {
  if (isPrintableAscii(byte)) {
    out_.push_back(static_cast<char>(byte));
  } else {
    out_ += cp437Utf8(byte);
  }
  added();
}

// A run goes in as stretches of bytes that are their own glyphs, one append each.
void TranscriptWriter::cellsWritten(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t plain = i + printableRun(bytes.substr(i));
    out_.append(bytes.data() + i, plain - i);
    if (plain < bytes.size()) out_ += cp437Utf8(static_cast<std::uint8_t>(bytes[plain++]));
    i = plain;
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
