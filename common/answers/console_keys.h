#pragma once
// The keys of the Windows console, read as its input records: which key, the character it
// typed, the state of the modifier keys, and whether it went down or up. The translation
// to the line editor's keys does no I/O and includes no system header, so it is the same
// on every machine that builds the programs.

#include <cstdint>
#include <optional>

#include "common/answers/keys.h"

namespace common {

// One keyboard record of the console, in the console's own numbers.
struct ConsoleKeyRecord {
  std::uint16_t virtualKey = 0;
  char16_t character = 0;  // one UTF-16 unit; a character beyond it comes as two records
  std::uint32_t controlKeys = 0;
  bool keyDown = true;
};

// The console's numbers for the keys the editor knows and for the modifier keys, which
// type nothing on their own.
namespace console_key {
inline constexpr std::uint16_t kBack = 0x08;
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kReturn = 0x0D;
inline constexpr std::uint16_t kShift = 0x10;
inline constexpr std::uint16_t kControl = 0x11;
inline constexpr std::uint16_t kMenu = 0x12;  // Alt
inline constexpr std::uint16_t kPause = 0x13;
inline constexpr std::uint16_t kCapital = 0x14;
inline constexpr std::uint16_t kEscape = 0x1B;
inline constexpr std::uint16_t kPageUp = 0x21;
inline constexpr std::uint16_t kPageDown = 0x22;
inline constexpr std::uint16_t kEnd = 0x23;
inline constexpr std::uint16_t kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25;
inline constexpr std::uint16_t kUp = 0x26;
inline constexpr std::uint16_t kRight = 0x27;
inline constexpr std::uint16_t kDown = 0x28;
inline constexpr std::uint16_t kInsert = 0x2D;
inline constexpr std::uint16_t kDelete = 0x2E;
inline constexpr std::uint16_t kClear = 0x0C;  // keypad 5 without Num Lock
inline constexpr std::uint16_t kNumpad0 = 0x60;
inline constexpr std::uint16_t kNumpad9 = 0x69;
inline constexpr std::uint16_t kLeftWindows = 0x5B;
inline constexpr std::uint16_t kRightWindows = 0x5C;
inline constexpr std::uint16_t kF1 = 0x70;
inline constexpr std::uint16_t kNumLock = 0x90;
inline constexpr std::uint16_t kScroll = 0x91;
inline constexpr std::uint16_t kLeftShift = 0xA0;
inline constexpr std::uint16_t kRightMenu = 0xA5;

// Bits of the modifier state.
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;  // the grey keys beside the keypad
}  // namespace console_key

// The key a record stands for, or nothing for records that type nothing (keys let go,
// modifier keys, the second half of a character beyond 16 bits). A character that code
// page 437 lacks comes out as a Control key, refused with a beep as a key without a
// meaning is.
std::optional<Key> consoleKey(const ConsoleKeyRecord& record);

}  // namespace common
