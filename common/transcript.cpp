#include "common/transcript.h"

#include <utility>

#include "common/cp437.h"

namespace common {

TranscriptWriter::TranscriptWriter(std::string& out, std::function<void()> onBeep,
                                   std::function<void()> afterAppend)
    : out_(out), onBeep_(std::move(onBeep)), afterAppend_(std::move(afterAppend)) {}

void TranscriptWriter::cellWritten(std::uint8_t byte) {
  out_ += cp437Utf8(byte);
  if (afterAppend_) afterAppend_();
}

void TranscriptWriter::movedDown() {
  out_ += '\n';
  if (afterAppend_) afterAppend_();
}

void TranscriptWriter::cleared() {
  out_ += '\f';
  if (afterAppend_) afterAppend_();
}

void TranscriptWriter::beeped() {
  if (onBeep_) onBeep_();
}

}  // namespace common
