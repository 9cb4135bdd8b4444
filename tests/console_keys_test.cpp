// The Windows console's keyboard records as the line editor's keys: every key of the
// editor with and without Ctrl, typed characters by their code page 437 byte, characters
// it lacks refused, and the records that type nothing (keys let go, modifiers, the digits
// of an Alt number).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/answers/console_keys.h"
#include "common/text/cp437.h"
#include "tests/support/case_name.h"

namespace {

using common::ConsoleKeyRecord;
using common::Key;
using Kind = Key::Kind;
namespace vk = common::console_key;

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCtrl = vk::kLeftCtrl;
constexpr std::uint32_t kAltGr = vk::kLeftCtrl | vk::kRightAlt;  // as the console reports it
constexpr std::uint32_t kGrey = vk::kEnhancedKey;

struct Case {
  const char* name;
  ConsoleKeyRecord record;
  std::optional<Key> key;
};

ConsoleKeyRecord down(std::uint16_t key, char16_t ch, std::uint32_t state = kNone) {
  return {key, ch, state, true};
}
ConsoleKeyRecord up(std::uint16_t key, char16_t ch, std::uint32_t state = kNone) {
  return {key, ch, state, false};
}
Key k(Kind kind) { return Key::of(kind); }
Key c(std::uint8_t byte) { return Key::character(byte); }

std::string describe(const std::optional<Key>& key) {
  if (!key) return "nothing";
  return key->kind == Kind::Char ? "Char(" + std::to_string(key->byte) + ")"
                                 : "Kind" + std::to_string(static_cast<int>(key->kind));
}

// clang-format off
const Case kCases[] = {
    // The editor's keys, as the grey keys and as the keypad without Num Lock.
    {"Left", down(vk::kLeft, 0, kGrey), k(Kind::Left)},
    {"Right on the keypad", down(vk::kRight, 0), k(Kind::Right)},
    {"Ctrl+Left", down(vk::kLeft, 0, kGrey | kCtrl), k(Kind::CtrlLeft)},
    {"Ctrl+Right with the right Ctrl", down(vk::kRight, 0, kGrey | vk::kRightCtrl),
     k(Kind::CtrlRight)},
    {"Home", down(vk::kHome, 0, kGrey), k(Kind::Home)},
    {"Ctrl+Home has no meaning", down(vk::kHome, 0, kGrey | kCtrl), k(Kind::Control)},
    {"End", down(vk::kEnd, 0, kGrey), k(Kind::End)},
    {"Ctrl+End", down(vk::kEnd, 0, kGrey | kCtrl), k(Kind::CtrlEnd)},
    {"Insert", down(vk::kInsert, 0, kGrey), k(Kind::Insert)},
    {"Delete", down(vk::kDelete, 0, kGrey), k(Kind::Delete)},
    {"Shift+Left is Left", down(vk::kLeft, 0, kGrey | vk::kShiftPressed), k(Kind::Left)},
    {"Alt+Left is Left", down(vk::kLeft, 0, kGrey | vk::kLeftAlt), k(Kind::Left)},
    {"Enter", down(vk::kReturn, u'\r'), k(Kind::Enter)},
    {"Enter on the keypad", down(vk::kReturn, u'\r', kGrey), k(Kind::Enter)},
    {"Ctrl+Enter", down(vk::kReturn, u'\n', kCtrl), k(Kind::Enter)},
    {"Escape", down(vk::kEscape, 0x1B), k(Kind::Escape)},
    {"Tab", down(vk::kTab, u'\t'), k(Kind::Tab)},
    {"Shift+Tab has no meaning", down(vk::kTab, u'\t', vk::kShiftPressed), k(Kind::Control)},
    {"Backspace", down(vk::kBack, 0x08), k(Kind::Backspace)},
    {"Ctrl+Backspace", down(vk::kBack, 0x7F, kCtrl), k(Kind::Backspace)},

    // Control characters, as the terminal sends them.
    {"Ctrl+C is the break key", down('C', 0x03, kCtrl), k(Kind::Break)},
    {"Ctrl+H is Backspace", down('H', 0x08, kCtrl), k(Kind::Backspace)},
    {"Ctrl+M is Enter", down('M', u'\r', kCtrl), k(Kind::Enter)},
    {"Ctrl+A has no meaning", down('A', 0x01, kCtrl), k(Kind::Control)},
    {"Ctrl+Z has no meaning", down('Z', 0x1A, kCtrl), k(Kind::Control)},

    // Characters: ASCII as it is, the rest by its code page 437 byte.
    {"letter", down('A', u'a'), c('a')},
    {"capital", down('A', u'A', vk::kShiftPressed), c('A')},
    {"blank", down(' ', u' '), c(' ')},
    {"tilde", down(0xC0, u'~'), c('~')},
    {"digit on the keypad", down(vk::kNumpad0 + 7, u'7'), c('7')},
    {"e acute", down(0xDE, u'\u00E9'), c(0x82)},
    {"pound sign", down('3', u'\u00A3', vk::kShiftPressed), c(0x9C)},
    {"one half", down(0xDC, u'\u00BD'), c(0xAB)},
    {"box drawing", down(0, u'\u2554'), c(0xC9)},
    {"no-break space", down(' ', u'\u00A0', kCtrl | vk::kShiftPressed), c(0xFF)},
    {"AltGr at sign", down('Q', u'@', kAltGr), c('@')},
    {"euro sign is refused", down('E', u'\u20AC', kAltGr), k(Kind::Control)},
    {"house glyph of 127 is refused", down(0, u'\u2302'), k(Kind::Control)},
    {"smiley glyph of 1 is refused", down(0, u'\u263A'), k(Kind::Control)},
    {"first half beyond 16 bits refused", down(0, 0xD83D), k(Kind::Control)},
    {"second half beyond 16 bits", down(0, 0xDE00), std::nullopt},

    // Keys without a meaning beep; keys that type nothing are passed over.
    {"Up", down(vk::kUp, 0, kGrey), k(Kind::Control)},
    {"Down", down(vk::kDown, 0, kGrey), k(Kind::Control)},
    {"Page Up", down(vk::kPageUp, 0, kGrey), k(Kind::Control)},
    {"F1", down(vk::kF1, 0), k(Kind::Control)},
    {"Shift", down(vk::kShift, 0, vk::kShiftPressed), std::nullopt},
    {"Ctrl", down(vk::kControl, 0, kCtrl), std::nullopt},
    {"Alt", down(vk::kMenu, 0, vk::kLeftAlt), std::nullopt},
    {"Caps Lock", down(vk::kCapital, 0), std::nullopt},
    {"Num Lock", down(vk::kNumLock, 0, kGrey), std::nullopt},
    {"left Windows key", down(vk::kLeftWindows, 0, kGrey), std::nullopt},
    {"left Shift by its own number", down(vk::kLeftShift, 0), std::nullopt},

    // Keys let go type nothing, but for the character an Alt number spelt.
    {"letter let go", up('A', u'a'), std::nullopt},
    {"Enter let go", up(vk::kReturn, u'\r'), std::nullopt},
    {"Alt let go", up(vk::kMenu, 0), std::nullopt},
    {"Alt 130 let go", up(vk::kMenu, u'\u00E9'), c(0x82)},
    {"Alt number digit", down(vk::kNumpad0 + 1, 0, vk::kLeftAlt), std::nullopt},
    {"Alt number digit without Num Lock", down(vk::kEnd, 0, vk::kLeftAlt), std::nullopt},
    {"Alt number 5 without Num Lock", down(vk::kClear, 0, vk::kLeftAlt), std::nullopt},
    {"Alt+grey End is End", down(vk::kEnd, 0, vk::kLeftAlt | kGrey), k(Kind::End)},
};
// clang-format on

class ConsoleKeyCase : public testing::TestWithParam<Case> {};

TEST_P(ConsoleKeyCase, TranslatesAsTheConsoleReports) {
  const Case& test = GetParam();
  EXPECT_EQ(describe(common::consoleKey(test.record)), describe(test.key));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Records, ConsoleKeyCase, testing::ValuesIn(kCases),
                         testsupport::CaseName());
// clang-format on

TEST(ConsoleKeys, EveryUpperGlyphOfCodePage437TypesItsByte) {
  // Each of the bytes 128 to 255 has a glyph of its own, so typing it gives the byte back.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const auto glyph = static_cast<char16_t>(common::cp437Glyph(byte));
    EXPECT_EQ(describe(common::consoleKey(down(0, glyph))), describe(c(byte))) << "byte " << b;
  }
}

}  // namespace
