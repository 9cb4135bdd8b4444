#include "common/answers/line_editor.h"

namespace common {

namespace {

constexpr std::size_t kTabWidth = 8;

bool isWordBlank(char c) { return c == ' '; }

}  // namespace

LineEditor::Outcome LineEditor::feed(Key key) {
  using Kind = Key::Kind;
  switch (key.kind) {
    case Kind::Char: {
      const char c = static_cast<char>(key.byte);
      if (!insert_ && position_ < text_.size()) {
        text_[position_++] = c;
        return Outcome::Editing;
      }
      if (text_.size() >= kMaxLength) return Outcome::Refused;
      text_.insert(position_++, 1, c);
      return Outcome::Editing;
    }
    case Kind::Tab: {
      // Tab always inserts, in overwrite mode too, and only whole: blanks up to the next
      // multiple of 8 characters, or nothing and a beep when they do not all fit.
      const std::size_t blanks = kTabWidth - position_ % kTabWidth;
      if (text_.size() + blanks > kMaxLength) return Outcome::Refused;
      text_.insert(position_, blanks, ' ');
      position_ += blanks;
      return Outcome::Editing;
    }
    case Kind::Insert:
      insert_ = !insert_;
      return Outcome::Editing;
    case Kind::Enter:
      return Outcome::Done;
    case Kind::Break:
      return Outcome::Break;
    case Kind::EndOfInput:
      return Outcome::EndOfInput;
    case Kind::Control:
    case Kind::Suspend:  // the front end answers it before the editor sees it
      return Outcome::Refused;
    default:
      break;
  }

  // Every movement and erase key ends insert mode.
  insert_ = false;
  switch (key.kind) {
    case Kind::Backspace:
      if (position_ > 0) text_.erase(--position_, 1);
      break;
    case Kind::Delete:
      if (position_ < text_.size()) text_.erase(position_, 1);
      break;
    case Kind::Left:
      if (position_ > 0) --position_;
      break;
    case Kind::Right:
      if (position_ < text_.size()) ++position_;
      break;
    case Kind::Home:
      position_ = 0;
      break;
    case Kind::End:
      position_ = text_.size();
      break;
    case Kind::CtrlLeft:
      // To the start of this word, or of the word before when already there.
      while (position_ > 0 && isWordBlank(text_[position_ - 1])) --position_;
      while (position_ > 0 && !isWordBlank(text_[position_ - 1])) --position_;
      break;
    case Kind::CtrlRight:
      // Past the rest of this word and the blanks behind it, to the next word's start.
      while (position_ < text_.size() && !isWordBlank(text_[position_])) ++position_;
      while (position_ < text_.size() && isWordBlank(text_[position_])) ++position_;
      break;
    case Kind::CtrlEnd:
      text_.erase(position_);
      break;
    case Kind::Escape:
      text_.clear();
      position_ = 0;
      break;
    default:
      return Outcome::Refused;
  }
  return Outcome::Editing;
}

void LineEditor::reset() {
  text_.clear();
  position_ = 0;
  insert_ = false;
}

}  // namespace common
