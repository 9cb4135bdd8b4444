#pragma once
// The keyboard line editor of an answer, fed one key at a time; it does no I/O.

#include <cstddef>
#include <string>

#include "common/answers/keys.h"

namespace common {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Outcome {
    Editing,     // the key was taken; show the text again
    Refused,     // a character that does not fit, or a control key without a meaning: beep
    Done,        // Enter
    Break,       // Ctrl+C
    EndOfInput,  // the input ended
  };

  Outcome feed(Key key);
  void reset();  // empty text, position 0, overwrite mode

  const std::string& text() const { return text_; }
  std::size_t position() const { return position_; }  // 0 .. text().size()
  bool insertMode() const { return insert_; }

 private:
  std::string text_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace common
