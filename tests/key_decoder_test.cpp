// The key decoder on the bytes that terminals were seen to send (tmux, xterm in normal and
// keypad mode, rxvt, the Linux console), split over reads, several keys in one read, a lone
// Escape told by the timeout, and sequences we do not know.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/answers/key_decoder.h"
#include "tests/support/case_name.h"

namespace {

using common::Key;
using common::KeyDecoder;
using Kind = Key::Kind;

// One read from the terminal, or the short wait running out with nothing read.
constexpr const char* kWaitRanOut = nullptr;

struct Case {
  const char* name;
  std::vector<const char*> reads;
  std::vector<Key> keys;
};

Key k(Kind kind) { return Key::of(kind); }
Key c(char ch) { return Key::character(static_cast<std::uint8_t>(ch)); }

std::string describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    out += key.kind == Kind::Char ? "Char(" + std::to_string(key.byte) + ")"
                                  : "Kind" + std::to_string(static_cast<int>(key.kind));
    out += ' ';
  }
  return out;
}

// clang-format off
const std::vector<Case> kCases = {
    // Plain bytes.
    {"Enter as CR", {"\r"}, {k(Kind::Enter)}},
    {"Enter as LF", {"\n"}, {k(Kind::Enter)}},
    {"Backspace as DEL", {"\x7f"}, {k(Kind::Backspace)}},
    {"Backspace as Ctrl+H", {"\x08"}, {k(Kind::Backspace)}},
    {"Tab", {"\t"}, {k(Kind::Tab)}},
    {"Ctrl+C is the break key", {"\x03"}, {k(Kind::Break)}},
    {"other control bytes", {"\x01\x1c"}, {k(Kind::Control), k(Kind::Control)}},
    {"Ctrl+Z", {"\x1a"}, {k(Kind::Suspend)}},
    {"printable text", {"aZ ~"}, {c('a'), c('Z'), c(' '), c('~')}},
    // Typed UTF-8 becomes the code page's byte; a character it lacks is a key without a
    // meaning; bytes that are no UTF-8 come as they are.
    {"UTF-8 e acute is one byte", {"\xc3\xa9"}, {c('\x82')}},
    {"UTF-8 box drawing is one byte", {"\xe2\x95\x94"}, {c('\xc9')}},
    {"UTF-8 split over two reads", {"\xc3", "\xa9"}, {c('\x82')}},
    {"UTF-8 euro sign has no byte",
     {"\xe2\x82\xac"
      "a"},
     {k(Kind::Control), c('a')}},
    {"Latin-1 byte kept",
     {"\xe9"
      "a"},
     {c('\xe9'), c('a')}},
    {"UTF-8 cut short by Enter", {"\xc3\r"}, {c('\xc3'), k(Kind::Enter)}},
    {"UTF-8 cut short by Escape", {"\xc3\x1b[D"}, {c('\xc3'), k(Kind::Left)}},
    {"UTF-8 never finished", {"\xe2\x95", kWaitRanOut}, {c('\xe2'), c('\x95')}},

    // Home and End in every form that was measured or is in the terminfo entries.
    {"Home tmux CSI 1~", {"\x1b[1~"}, {k(Kind::Home)}},
    {"Home rxvt CSI 7~", {"\x1b[7~"}, {k(Kind::Home)}},
    {"Home xterm CSI H", {"\x1b[H"}, {k(Kind::Home)}},
    {"Home xterm keypad SS3 H", {"\x1bOH"}, {k(Kind::Home)}},
    {"End tmux CSI 4~", {"\x1b[4~"}, {k(Kind::End)}},
    {"End rxvt CSI 8~", {"\x1b[8~"}, {k(Kind::End)}},
    {"End xterm CSI F", {"\x1b[F"}, {k(Kind::End)}},
    {"End xterm keypad SS3 F", {"\x1bOF"}, {k(Kind::End)}},
    {"Insert", {"\x1b[2~"}, {k(Kind::Insert)}},
    {"Delete", {"\x1b[3~"}, {k(Kind::Delete)}},
    {"Left", {"\x1b[D"}, {k(Kind::Left)}},
    {"Right", {"\x1b[C"}, {k(Kind::Right)}},
    {"Left keypad", {"\x1bOD"}, {k(Kind::Left)}},
    {"Right keypad", {"\x1bOC"}, {k(Kind::Right)}},
    {"Ctrl+Left", {"\x1b[1;5D"}, {k(Kind::CtrlLeft)}},
    {"Ctrl+Right", {"\x1b[1;5C"}, {k(Kind::CtrlRight)}},
    {"Ctrl+End", {"\x1b[1;5F"}, {k(Kind::CtrlEnd)}},
    {"Ctrl+End CSI 4;5~", {"\x1b[4;5~"}, {k(Kind::CtrlEnd)}},
    {"Ctrl+End rxvt CSI 8^", {"\x1b[8^"}, {k(Kind::CtrlEnd)}},
    {"Ctrl+Left rxvt SS3 d", {"\x1bOd"}, {k(Kind::CtrlLeft)}},
    {"Ctrl+Right rxvt SS3 c", {"\x1bOc"}, {k(Kind::CtrlRight)}},
    {"Ctrl+Left SS3 with modifier", {"\x1bO5D"}, {k(Kind::CtrlLeft)}},
    // The same in the key;modifier form that the CSI keys use: the modifier is the second.
    {"Ctrl+Left SS3 1;5D", {"\x1bO1;5D"}, {k(Kind::CtrlLeft)}},
    {"Ctrl+End SS3 1;5F", {"\x1bO1;5F"}, {k(Kind::CtrlEnd)}},
    {"Shift+Right SS3 1;2C is Right", {"\x1bO1;2C"}, {k(Kind::Right)}},
    {"Ctrl+Shift+Left counts as Ctrl+Left", {"\x1b[1;6D"}, {k(Kind::CtrlLeft)}},
    {"Shift+Left is Left", {"\x1b[1;2D"}, {k(Kind::Left)}},
    {"Alt+Right is Right", {"\x1b[1;3C"}, {k(Kind::Right)}},
    {"Enter on the keypad", {"\x1bOM"}, {k(Kind::Enter)}},

    // Split over reads: the sequence is still one key.
    {"split after ESC", {"\x1b", "[D"}, {k(Kind::Left)}},
    {"split after CSI", {"\x1b[", "D"}, {k(Kind::Left)}},
    {"split in the parameters", {"\x1b[1;", "5D"}, {k(Kind::CtrlLeft)}},
    {"split byte by byte", {"\x1b", "[", "3", "~"}, {k(Kind::Delete)}},
    {"split SS3", {"\x1bO", "H"}, {k(Kind::Home)}},

    // Several keys in one read.
    {"two sequences in one read", {"\x1b[D\x1b[C"}, {k(Kind::Left), k(Kind::Right)}},
    {"text around a sequence", {"ab\x1b[3~c"}, {c('a'), c('b'), k(Kind::Delete), c('c')}},
    {"typed line with Enter",
     {"hi\rno\r"},
     {c('h'), c('i'), k(Kind::Enter), c('n'), c('o'), k(Kind::Enter)}},

    // Escape.
    {"lone Escape after the wait", {"\x1b", kWaitRanOut}, {k(Kind::Escape)}},
    {"Escape then a letter in one read is not Alt",
     {"\x1b"
      "a"},
     {k(Kind::Escape), c('a')}},
    {"Escape then Enter", {"\x1b\r"}, {k(Kind::Escape), k(Kind::Enter)}},
    {"Escape twice", {"\x1b\x1b", kWaitRanOut}, {k(Kind::Escape), k(Kind::Escape)}},
    {"Escape twice then a key", {"\x1b\x1b[D"}, {k(Kind::Escape), k(Kind::Left)}},
    {"Escape then UTF-8", {"\x1b\xc3\xa9"}, {k(Kind::Escape), c('\x82')}},
    {"Escape then [ on its own", {"\x1b[", kWaitRanOut}, {k(Kind::Escape), c('[')}},
    {"Escape then O on its own", {"\x1bO", kWaitRanOut}, {k(Kind::Escape), c('O')}},
    {"a wait with nothing open gives nothing", {"a", kWaitRanOut}, {c('a')}},

    // Sequences that mean nothing to the editor come out as one Control key, and never
    // leave a stray byte behind to be typed into the answer.
    {"F5",
     {"\x1b[15~"
      "x"},
     {k(Kind::Control), c('x')}},
    {"Up and Down", {"\x1b[A\x1b[B"}, {k(Kind::Control), k(Kind::Control)}},
    {"Shift+Tab", {"\x1b[Z"}, {k(Kind::Control)}},
    {"F1 keypad form", {"\x1bOP"}, {k(Kind::Control)}},
    {"F1 of the Linux console",
     {"\x1b[[A"
      "x"},
     {k(Kind::Control), c('x')}},
    {"Ctrl+Home has no meaning", {"\x1b[1;5H"}, {k(Kind::Control)}},
    {"private CSI form", {"\x1b[?1;2c"}, {k(Kind::Control)}},
    {"three parameters", {"\x1b[1;5;2D"}, {k(Kind::Control)}},
    {"rxvt Shift+Home ends at $",
     {"\x1b[7$"
      "a"},
     {k(Kind::Control), c('a')}},
    {"huge parameter", {"\x1b[99999999999999999999D"}, {k(Kind::Left)}},
    {"overlong sequence",
     {"\x1b[1111111111111111111111111111111111111111111D"
      "x"},
     {k(Kind::Control), c('x')}},
    {"cut short by Ctrl+C, which still breaks",
     {"\x1b[1;\x03"},
     {k(Kind::Control), k(Kind::Break)}},
    {"cut short by a new sequence", {"\x1b[1\x1b[D"}, {k(Kind::Control), k(Kind::Left)}},
    {"cut short by UTF-8", {"\x1b[\xc3\xa9"}, {k(Kind::Control), c('\x82')}},
    {"rest never came", {"\x1b[1;5", kWaitRanOut, "x"}, {k(Kind::Control), c('x')}},
    {"Linux function key never finished", {"\x1b[[", kWaitRanOut}, {k(Kind::Control)}},
};
// clang-format on

class KeyDecoderCase : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderCase, DecodesAsRecorded) {
  const Case& test = GetParam();
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const char* read : test.reads) {
    std::vector<Key> got = read == kWaitRanOut ? decoder.timeout() : decoder.feed(read);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  EXPECT_EQ(describe(keys), describe(test.keys));
  EXPECT_FALSE(decoder.pending()) << "a sequence is still open at the end";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Recorded, KeyDecoderCase, testing::ValuesIn(kCases),
                         testsupport::CaseName());
// clang-format on

TEST(KeyDecoder, PendingOnlyWhileASequenceIsOpen) {
  // The front end waits the short time only while pending() holds; a lone Escape must keep
  // it true, a complete key must not.
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.pending());
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(decoder.feed("[1;").empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.feed("5C"), std::vector<Key>{k(Kind::CtrlRight)});
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, ResetForgetsAHalfReadSequence) {
  // Type-ahead thrown away: the tail of a sequence that arrives afterwards is text again,
  // and no Escape comes out of the part that was thrown away.
  KeyDecoder decoder;
  decoder.feed("\x1b[1");
  decoder.reset();
  EXPECT_FALSE(decoder.pending());
  EXPECT_TRUE(decoder.timeout().empty());
  EXPECT_EQ(decoder.feed("x"), std::vector<Key>{c('x')});
}

TEST(KeyDecoder, EveryByteValueGivesAKeyOrOpensASequence) {
  // Any byte at all may arrive; outside a sequence each one is exactly one key, except ESC
  // and the lead bytes of UTF-8, which open a sequence; a lead byte that nothing follows is
  // taken as it is once the wait has run out.
  for (int b = 0; b < 256; ++b) {
    KeyDecoder decoder;
    const std::string one(1, static_cast<char>(b));
    std::vector<Key> keys = decoder.feed(one);
    const bool lead = b >= 0xC2 && b <= 0xF4;
    if (b == 0x1B || lead) {
      EXPECT_TRUE(keys.empty()) << b;
      EXPECT_TRUE(decoder.pending()) << b;
      if (lead) {
        EXPECT_EQ(decoder.timeout(), std::vector<Key>{c(static_cast<char>(b))}) << b;
      }
    } else {
      ASSERT_EQ(keys.size(), 1u) << b;
      if (b >= 0x20 && b != 0x7F) {
        EXPECT_EQ(keys[0], c(static_cast<char>(b))) << b;
      }
    }
  }
}

}  // namespace
