#pragma once
// The stream transcript of a screen: every cell written as its code page 437 glyph in UTF-8
// (NUL as a blank), an LF at each move down to the next row, an FF at each clear. Nothing
// else reaches it: no escape sequences and no sound.

#include <functional>
#include <string>

#include "common/screen.h"

namespace common {

class TranscriptWriter final : public ScreenListener {
 public:
  // Appends to `out`; `onBeep` hears code 7, `afterAppend` runs after every addition (the
  // stream front end flushes a full buffer there). Either may be empty.
  explicit TranscriptWriter(std::string& out, std::function<void()> onBeep = {},
                            std::function<void()> afterAppend = {});

  void cellWritten(std::uint8_t byte) override;
  void movedDown() override;
  void cleared() override;
  void beeped() override;

 private:
  std::string& out_;
  std::function<void()> onBeep_;
  std::function<void()> afterAppend_;
};

}  // namespace common
