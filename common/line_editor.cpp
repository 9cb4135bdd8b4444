/*
 * Builds up a line key by key and tells the caller through the outcome when it ends. Enter, Break
 * and end of input leave the text in place until `reset` clears it.
 */
#include "common/line_editor.h"

namespace common {

LineEditor::Outcome LineEditor::feed(Key key) {
  switch (key.kind) {
    case Key::Kind::Char:
      if (text_.size() >= kMaxLength) return Outcome::Refused;
      text_.insert(position_++, 1, static_cast<char>(key.byte));
      return Outcome::Editing;
    case Key::Kind::Enter:
      return Outcome::Done;
    case Key::Kind::Break:
      return Outcome::Break;
    case Key::Kind::EndOfInput:
      return Outcome::EndOfInput;
    default:
      return Outcome::Refused;
  }
}

void LineEditor::reset() {
  text_.clear();
  position_ = 0;
  insert_ = false;
}

}  // namespace common
