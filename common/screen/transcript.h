#pragma once
// The stream transcript of a screen: every cell written as its code page 437 glyph in UTF-8
// (NUL as a blank), an LF at each move down to the next row, an FF at each clear. Nothing
// else reaches it: no escape sequences and no sound.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "common/screen/screen.h"

namespace common {

class TranscriptWriter final : public ScreenListener {
 public:
  // Appends to `out`; `onBeep` hears code 7. `onFull` runs after an addition that leaves
  // `out` holding `fullAt` bytes or more (the stream front end writes it out and empties it
  // there). Either function may be empty.
  explicit TranscriptWriter(std::string& out, std::function<void()> onBeep = {},
                            std::size_t fullAt = std::numeric_limits<std::size_t>::max(),
                            std::function<void()> onFull = {});

  void cellWritten(std::uint8_t byte) override;
  bool takesRuns() const override { return true; }
  void cellsWritten(std::string_view bytes) override;
  void printableCellsWritten(std::string_view bytes) override {
    out_.append(bytes);  // each byte is its own glyph
    added();
  }
  void shownCellsWritten(std::string_view bytes, bool movedDown) override;
  void printableRowsWritten(std::string_view rows) override {
    out_.append(rows);  // each byte its own glyph, each LF the move down it stands for
    added();
  }
  void movedDown() override;
  void cleared() override;
  void beeped() override;

 private:
  void added() {
    if (out_.size() >= fullAt_ && onFull_) onFull_();
  }

  std::string& out_;
  std::function<void()> onBeep_;
  std::size_t fullAt_;
  std::function<void()> onFull_;
};

}  // namespace common
