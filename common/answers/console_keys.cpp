#include "common/answers/console_keys.h"

#include "common/text/cp437.h"

namespace common {
namespace {

using Kind = Key::Kind;

bool withCtrl(const ConsoleKeyRecord& r) {
  return (r.controlKeys & (console_key::kLeftCtrl | console_key::kRightCtrl)) != 0;
}

// Keys that only change what other keys type, and the lock keys: they type nothing, and
// pressing one is no mistake to beep at.
bool typesNothing(std::uint16_t key) {
  using namespace console_key;
  return key == kShift || key == kControl || key == kMenu || key == kCapital || key == kNumLock ||
         key == kScroll || key == kPause || key == kLeftWindows || key == kRightWindows ||
         (key >= kLeftShift && key <= kRightMenu);
}

// While Alt is held, the keypad's keys spell the number of a character, which arrives when
// Alt is let go; without Num Lock they come as the keys printed under the digits.
bool spellsAltNumber(const ConsoleKeyRecord& r) {
  using namespace console_key;
  if ((r.controlKeys & (kLeftAlt | kRightAlt)) == 0 || withCtrl(r)) return false;
  if (r.virtualKey >= kNumpad0 && r.virtualKey <= kNumpad9) return true;
  if ((r.controlKeys & kEnhancedKey) != 0) return false;
  switch (r.virtualKey) {
    case kInsert:
    case kEnd:
    case kDown:
    case kPageDown:
    case kLeft:
    case kClear:
    case kRight:
    case kHome:
    case kUp:
    case kPageUp:
      return true;
    default:
      return false;
  }
}

// The keys of the editor that type no character, with Ctrl and without; Control for a
// Ctrl form without a meaning, as the terminal's decoder gives it.
std::optional<Key> editingKey(const ConsoleKeyRecord& r) {
  using namespace console_key;
  const bool ctrl = withCtrl(r);
  switch (r.virtualKey) {
    case kLeft:
      return Key::of(ctrl ? Kind::CtrlLeft : Kind::Left);
    case kRight:
      return Key::of(ctrl ? Kind::CtrlRight : Kind::Right);
    case kHome:
      return Key::of(ctrl ? Kind::Control : Kind::Home);
    case kEnd:
      return Key::of(ctrl ? Kind::CtrlEnd : Kind::End);
    case kInsert:
      return Key::of(ctrl ? Kind::Control : Kind::Insert);
    case kDelete:
      return Key::of(ctrl ? Kind::Control : Kind::Delete);
    case kReturn:
      return Key::of(Kind::Enter);
    case kEscape:
      return Key::of(Kind::Escape);
    case kBack:
      return Key::of(Kind::Backspace);
    case kTab:
      // Shift+Tab is no key of the editor, as its terminal form is not.
      return Key::of((r.controlKeys & kShiftPressed) != 0 ? Kind::Control : Kind::Tab);
    default:
      return std::nullopt;
  }
}

// A typed character: the control characters the terminal also knows, ASCII as it is, and
// the rest by its code page 437 byte.
Key characterKey(char16_t c) {
  switch (c) {
    case 0x03:
      return Key::of(Kind::Break);
    case 0x08:
    case 0x7F:
      return Key::of(Kind::Backspace);
    case 0x09:
      return Key::of(Kind::Tab);
    case 0x0A:
    case 0x0D:
      return Key::of(Kind::Enter);
    case 0x1B:
      return Key::of(Kind::Escape);
    default:
      break;
  }
  if (c < 0x20) return Key::of(Kind::Control);
  if (c < 0x7F) return Key::character(static_cast<std::uint8_t>(c));
  if (const auto byte = cp437HighByte(c)) return Key::character(*byte);
  return Key::of(Kind::Control);
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<Key> consoleKey(const ConsoleKeyRecord& record) {
  if (!record.keyDown) {
    // A character typed as Alt and its number on the keypad arrives as Alt is let go.
    if (record.virtualKey == console_key::kMenu && record.character != 0) {
      return characterKey(record.character);
    }
    return std::nullopt;
  }
  if (spellsAltNumber(record)) return std::nullopt;
  if (const auto key = editingKey(record)) return key;
  if (record.character == 0) {
    if (typesNothing(record.virtualKey)) return std::nullopt;
    return Key::of(Kind::Control);  // Up, Down, the function keys ...
  }
  // A character beyond 16 bits is beyond code page 437: one refusal for its first half,
  // nothing for the second.
  if (isHighSurrogate(record.character)) return Key::of(Kind::Control);
  if (isLowSurrogate(record.character)) return std::nullopt;
  return characterKey(record.character);
}

}  // namespace common
