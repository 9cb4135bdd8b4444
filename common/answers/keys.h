#pragma once
// Keys as the line editor sees them, whatever the front end read.

#include <cstdint>

namespace common {

struct Key {
  enum class Kind {
    Char,  // a typed byte of code page 437 (a typed UTF-8 character is one Key)
    Enter,
    Backspace,
    Delete,
    Insert,
    Left,
    Right,
    Home,
    End,
    CtrlLeft,
    CtrlRight,
    CtrlEnd,
    Escape,
    Tab,
    Break,       // Ctrl+C
    Control,     // any other control key: no meaning, refused with a beep
    EndOfInput,  // the input has ended
    Suspend,     // Ctrl+Z on a terminal: the front end stops the program, as SIGTSTP does
  };
  Kind kind = Kind::Char;
  std::uint8_t byte = 0;  // for Char

  static Key character(std::uint8_t b) { return Key{Kind::Char, b}; }
  static Key of(Kind k) { return Key{k, 0}; }
  bool operator==(const Key&) const = default;
};

// How many kinds there are: one more than the last kind above.
inline constexpr int kKeyKinds = static_cast<int>(Key::Kind::Suspend) + 1;

}  // namespace common
