#include "common/answers/key_decoder.h"

#include <array>

namespace common {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

Key control() { return Key::of(Key::Kind::Control); }

bool isParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The numbers of a "1;5"-style parameter string: the key number and the modifier, each 1
// when left out. False for private forms ("?", "<" ...), intermediates or more than two.
struct Parameters {
  int key = 1;
  int modifier = 1;
};
bool parseParameters(const std::string& text, Parameters& out) {
  std::array<int, 2> values{1, 1};
  std::size_t index = 0;
  bool any = false;
  int value = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');  // big numbers mean nothing here
      any = true;
    } else if (c == ';') {
      if (index >= values.size()) return false;
      if (any) values[index] = value;
      ++index;
      value = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (index >= values.size()) return false;
  if (any) values[index] = value;
  out.key = values[0];
  out.modifier = values[1];
  return true;
}

// xterm's modifier parameter is 1 plus a bit set: 1 Shift, 2 Alt, 4 Ctrl. Shift and Alt
// alone leave a key as it is; the editor knows only Ctrl forms.
bool withCtrl(int modifier) { return modifier >= 2 && ((modifier - 1) & 4) != 0; }

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes) {
  std::vector<Key> out;
  for (const char c : bytes) feed(static_cast<std::uint8_t>(c), out);
  return out;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<Key>& out) {
  switch (state_) {
    case State::Ground:
      ground(byte, out);
      return;

    case State::Escape:
      if (byte == '[') {
        startSequence(State::Csi);
      } else if (byte == 'O') {
        startSequence(State::Ss3);
      } else {
        // Escape followed by anything else is Escape and then that key: the editor's
        // Escape erases the line, and what follows is typed into the empty line.
        out.push_back(Key::of(Key::Kind::Escape));
        state_ = State::Ground;
        ground(byte, out);
      }
      return;

    case State::Csi:
      if (isParameter(byte) || isIntermediate(byte)) {
        // rxvt ends its Shift forms with '$' (CSI 7$); no other key uses it, so it ends
        // the sequence here instead of swallowing the next key as its final byte.
        if (byte == '$' && !params_.empty()) {
          state_ = State::Ground;
          out.push_back(control());
          return;
        }
        addParameter(byte);
      } else if (isFinal(byte)) {
        if (byte == '[' && params_.empty()) {
          state_ = State::LinuxFunction;  // the Linux console's F1-F5: CSI [ A ... CSI [ E
          return;
        }
        state_ = State::Ground;
        if (overlong_) {
          out.push_back(control());
        } else {
          finishCsi(byte, out);
        }
      } else {
        abandon(out);
        ground(byte, out);
      }
      return;

    case State::Ss3:
      if (isParameter(byte)) {
        addParameter(byte);
      } else if (isFinal(byte)) {
        state_ = State::Ground;
        if (overlong_) {
          out.push_back(control());
        } else {
          finishSs3(byte, out);
        }
      } else {
        abandon(out);
        ground(byte, out);
      }
      return;

    case State::LinuxFunction:
      if (isFinal(byte)) {
        state_ = State::Ground;
        out.push_back(control());
      } else {
        abandon(out);
        ground(byte, out);
      }
      return;
  }
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  params_.clear();
  overlong_ = false;
}

// A sequence that runs on past any key's length is only marked, and ends as one Control key.
void KeyDecoder::addParameter(std::uint8_t byte) {
  if (params_.size() < kMaxSequence) {
    params_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

// Typed text arrives as UTF-8: a character that the code page has becomes its one byte,
// one that it lacks is a key without a meaning, and bytes that are no UTF-8 are taken as
// they came.
void KeyDecoder::typedUtf8(std::uint8_t byte, std::vector<Key>& out) {
  std::vector<Utf8Reader::Item> items;
  utf8_.feed(byte, items);
  for (const Utf8Reader::Item& item : items)
    out.push_back(item.kind == Utf8Reader::Item::Kind::Byte ? Key::character(item.byte)
                                                            : control());
}

void KeyDecoder::flushUtf8(std::vector<Key>& out) {
  std::vector<Utf8Reader::Item> items;
  utf8_.flush(items);
  for (const Utf8Reader::Item& item : items) out.push_back(Key::character(item.byte));
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<Key>& out) {
  if (byte >= 0x80) {
    typedUtf8(byte, out);
    return;
  }
  if (utf8_.pending()) flushUtf8(out);  // a character cut short is kept as its bytes
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      return;
    case 0x0D:
    case 0x0A:
      out.push_back(Key::of(Key::Kind::Enter));
      return;
    case 0x7F:
    case 0x08:
      out.push_back(Key::of(Key::Kind::Backspace));
      return;
    case 0x09:
      out.push_back(Key::of(Key::Kind::Tab));
      return;
    case 0x03:
      out.push_back(Key::of(Key::Kind::Break));
      return;
    case 0x1A:
      out.push_back(Key::of(Key::Kind::Suspend));
      return;
    default:
      break;
  }
  if (byte < 0x20) {
    out.push_back(control());
  } else {
    out.push_back(Key::character(byte));
  }
}

void KeyDecoder::finishCsi(std::uint8_t final, std::vector<Key>& out) {
  Parameters p;
  if (!parseParameters(params_, p)) {
    out.push_back(control());
    return;
  }
  const bool ctrl = withCtrl(p.modifier);
  Key::Kind kind = Key::Kind::Control;
  switch (final) {
    case '~':
      switch (p.key) {
        case 1:
        case 7:
          kind = ctrl ? Key::Kind::Control : Key::Kind::Home;
          break;
        case 4:
        case 8:
          kind = ctrl ? Key::Kind::CtrlEnd : Key::Kind::End;
          break;
        case 2:
          kind = ctrl ? Key::Kind::Control : Key::Kind::Insert;
          break;
        case 3:
          kind = ctrl ? Key::Kind::Control : Key::Kind::Delete;
          break;
        default:
          break;  // function keys and the like
      }
      break;
    case '^':  // rxvt's Ctrl forms: CSI 8^ is Ctrl+End
      if (p.modifier == 1 && (p.key == 4 || p.key == 8)) kind = Key::Kind::CtrlEnd;
      break;
    case 'C':
      kind = ctrl ? Key::Kind::CtrlRight : Key::Kind::Right;
      break;
    case 'D':
      kind = ctrl ? Key::Kind::CtrlLeft : Key::Kind::Left;
      break;
    case 'H':
      kind = ctrl ? Key::Kind::Control : Key::Kind::Home;
      break;
    case 'F':
      kind = ctrl ? Key::Kind::CtrlEnd : Key::Kind::End;
      break;
    default:
      break;  // Up, Down, Shift+Tab, F1-F4 in their CSI forms ...
  }
  out.push_back(Key::of(kind));
}

void KeyDecoder::finishSs3(std::uint8_t final, std::vector<Key>& out) {
  Parameters p;
  if (!parseParameters(params_, p)) {
    out.push_back(control());
    return;
  }
  // A lone number in an SS3 form is the modifier (ESC O 5 D from some terminals); in the
  // key;modifier form (ESC O 1;5 D) it is the second number, as in the CSI forms.
  const bool lone = params_.find(';') == std::string::npos;
  const bool ctrl = withCtrl(params_.empty() ? 1 : lone ? p.key : p.modifier);
  Key::Kind kind = Key::Kind::Control;
  switch (final) {
    case 'H':
      kind = ctrl ? Key::Kind::Control : Key::Kind::Home;
      break;
    case 'F':
      kind = ctrl ? Key::Kind::CtrlEnd : Key::Kind::End;
      break;
    case 'C':
      kind = ctrl ? Key::Kind::CtrlRight : Key::Kind::Right;
      break;
    case 'D':
      kind = ctrl ? Key::Kind::CtrlLeft : Key::Kind::Left;
      break;
    case 'c':  // rxvt
      kind = Key::Kind::CtrlRight;
      break;
    case 'd':  // rxvt
      kind = Key::Kind::CtrlLeft;
      break;
    case 'M':  // Enter on the keypad in application mode
      kind = Key::Kind::Enter;
      break;
    default:
      break;  // F1-F4, keypad digits ...
  }
  out.push_back(Key::of(kind));
}

void KeyDecoder::abandon(std::vector<Key>& out) {
  // A sequence broken off by a byte that cannot belong to it: it was no key we know.
  state_ = State::Ground;
  params_.clear();
  overlong_ = false;
  out.push_back(control());
}

std::vector<Key> KeyDecoder::timeout() {
  std::vector<Key> out;
  switch (state_) {
    case State::Ground:
      flushUtf8(out);
      break;
    case State::Escape:
      out.push_back(Key::of(Key::Kind::Escape));
      break;
    case State::Csi:
    case State::Ss3:
      if (params_.empty()) {
        // Escape typed on its own, then '[' or 'O' soon after it.
        out.push_back(Key::of(Key::Kind::Escape));
        out.push_back(Key::character(state_ == State::Csi ? '[' : 'O'));
      } else {
        out.push_back(control());  // the rest of the sequence never came
      }
      break;
    case State::LinuxFunction:
      out.push_back(control());
      break;
  }
  state_ = State::Ground;
  params_.clear();
  overlong_ = false;
  return out;
}

void KeyDecoder::reset() {
  utf8_.reset();
  state_ = State::Ground;
  params_.clear();
  overlong_ = false;
}

}  // namespace common
