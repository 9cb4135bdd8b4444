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

// A run goes in with one append: its glyphs are gathered a row's width at a time.
void TranscriptWriter::cellsWritten(std::string_view bytes) {
  constexpr std::size_t kCells = Screen::kColumns;
  char glyphs[kCells * 3];  // a glyph takes at most three bytes
  while (!bytes.empty()) {
    const std::string_view cells = bytes.substr(0, kCells);
    char* end = glyphs;
    for (char c : cells) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (isPrintableAscii(byte)) {
        *end++ = c;
      } else {
        for (char part : cp437Utf8(byte)) *end++ = part;
      }
    }
    out_.append(glyphs, static_cast<std::size_t>(end - glyphs));
    bytes.remove_prefix(cells.size());
  }
  added();
}

// Printable bytes are their own glyphs and a NUL's glyph is a blank: the row's bytes and its
// LF go in with one append.
void TranscriptWriter::shownCellsWritten(std::string_view bytes, bool movedDown) {
  char glyphs[Screen::kColumns + 1];
  while (bytes.size() > Screen::kColumns) {  // never from the screen, which gives one row
    cellsWritten(bytes.substr(0, Screen::kColumns));
    bytes.remove_prefix(Screen::kColumns);
  }
  copyBlankingNuls(bytes, glyphs);
  std::size_t size = bytes.size();
  if (movedDown) glyphs[size++] = '\n';
  out_.append(glyphs, size);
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
