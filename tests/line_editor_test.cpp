// The line editor of an answer, fed key sequences.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/answers/line_editor.h"

namespace {

using common::Key;
using common::LineEditor;
using Kind = Key::Kind;
using Outcome = LineEditor::Outcome;

// A typed text: one Char key per byte.
std::vector<Key> typed(std::string_view text) {
  // Each byte of the text becomes a key of its own, so the two bytes of "\xC3\xA9" give two keys.
  // The length of the view sets the count, which lets a NUL be typed when the view is built with
  // an explicit length.
  std::vector<Key> keys;
  // The cast goes through an unsigned byte because plain char may be signed: 0xFF has to arrive as
  // 255, not as a negative number.
  for (char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return keys;
}

Key k(Kind kind) { return Key::of(kind); }

// Flattens its parts in order, so a case can mix typed() runs with braced lists of single keys.
// For example typed("ab"), {kLeft}, typed("X") becomes the four keys a, b, Left, X.
std::vector<Key> join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// One key sequence and the complete state it must leave in a fresh editor. Text, position and mode
// are all compared, so a case also proves that a key did not disturb the parts it should leave
// alone.
struct EditCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and made of
  // letters, digits or underscores only.
  const char* name;
  std::vector<Key> keys;
  // A std::string rather than a C string, because one case expects a NUL as its first byte.
  std::string text;
  // Counted in bytes from 0; a value equal to the text's length means the position stands behind
  // the last byte.
  std::size_t position;
  bool insert;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so it has to stay in the namespace of EditCase.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Editing : public testing::TestWithParam<EditCase> {};

// Only for sequences in which the editor takes every key and the line stays open. Keys that end
// the line or are refused would stop the case here, so they have tests of their own further down.
TEST_P(Editing, LeavesTextPositionAndMode) {
  LineEditor editor;
  for (const Key& key : GetParam().keys) {
    const Outcome outcome = editor.feed(key);
    // Checked after each key, not just the last, so a failure points at the first key that was not
    // taken; the state after it would say little.
    ASSERT_EQ(outcome, Outcome::Editing) << "key kind " << static_cast<int>(key.kind);
  }
  // Traced for OverwriteRunsOnPastTheEnd: "ab" leaves position 2, Left goes to 1, X replaces the
  // b, and Y and Z are appended, which gives "aXYZ" at position 4.
  EXPECT_EQ(editor.text(), GetParam().text);
  EXPECT_EQ(editor.position(), GetParam().position);
  EXPECT_EQ(editor.insertMode(), GetParam().insert);
}

const Key kLeft = Key::of(Kind::Left);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    testing::Values(
        EditCase{"Typing", typed("E1M1.WAD"), "E1M1.WAD", 8, false},
        // Overwrite mode at the start: typing over the text replaces it.
        EditCase{"OverwriteAtStart", join({typed("abcd"), {k(Kind::Home)}, typed("XY")}), "XYcd",
                 2, false},
        EditCase{"OverwriteRunsOnPastTheEnd",
                 join({typed("ab"), {kLeft}, typed("XYZ")}), "aXYZ", 4, false},
        EditCase{"InsertPushesRight", join({typed("abcd"), {k(Kind::Home), k(Kind::Insert)}, typed("XY")}),
                 "XYabcd", 2, true},
        EditCase{"InsertTogglesBack", join({typed("ab"), {k(Kind::Insert), k(Kind::Insert), kLeft}, typed("X")}),
                 "aX", 2, false},
        // Every movement and erase key ends insert mode.
        EditCase{"LeftEndsInsert", join({typed("ab"), {k(Kind::Insert), kLeft}}), "ab", 1, false},
        EditCase{"RightEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::Right)}}), "ab", 2, false},
        EditCase{"HomeEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::Home)}}), "ab", 0, false},
        EditCase{"EndEndsInsert", join({typed("ab"), {k(Kind::Home), k(Kind::Insert), k(Kind::End)}}), "ab", 2,
                 false},
        EditCase{"BackspaceEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::Backspace)}}), "a", 1,
                 false},
        EditCase{"DeleteEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::Delete)}}), "ab", 2, false},
        EditCase{"CtrlEndEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::CtrlEnd)}}), "ab", 2,
                 false},
        EditCase{"EscapeEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::Escape)}}), "", 0, false},
        EditCase{"CtrlLeftEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::CtrlLeft)}}), "ab", 0,
                 false},
        EditCase{"CtrlRightEndsInsert", join({typed("ab"), {k(Kind::Insert), k(Kind::CtrlRight)}}), "ab", 2,
                 false},
        // Erasing.
        EditCase{"BackspaceInTheMiddle", join({typed("abcd"), {kLeft, k(Kind::Backspace)}}), "abd", 2, false},
        EditCase{"BackspaceAtStart", join({typed("ab"), {k(Kind::Home), k(Kind::Backspace)}}), "ab", 0,
                 false},
        EditCase{"DeleteUnderPosition", join({typed("abcd"), {k(Kind::Home), k(Kind::Delete)}}), "bcd", 0,
                 false},
        EditCase{"DeleteAtEnd", join({typed("ab"), {k(Kind::Delete)}}), "ab", 2, false},
        EditCase{"CtrlEndErasesToTheEnd", join({typed("abcdef"), {kLeft, kLeft, kLeft, k(Kind::CtrlEnd)}}),
                 "abc", 3, false},
        EditCase{"EscapeErasesTheLine", join({typed("abc"), {kLeft, k(Kind::Escape)}, typed("x")}), "x", 1,
                 false},
        // Moving stays within the line.
        EditCase{"LeftAtStart", join({typed("a"), {kLeft, kLeft, kLeft}}), "a", 0, false},
        EditCase{"RightAtEnd", join({typed("a"), {k(Kind::Right), k(Kind::Right)}}), "a", 1, false},
        EditCase{"MovesOnEmptyLine",
                 {k(Kind::Left), k(Kind::Right), k(Kind::Home), k(Kind::End), k(Kind::CtrlLeft),
                  k(Kind::CtrlRight), k(Kind::Backspace), k(Kind::Delete), k(Kind::CtrlEnd),
                  k(Kind::Escape)},
                 "", 0, false},
        // Words are runs of non-blanks.
        EditCase{"CtrlLeftToWordStart", join({typed("one two  three")}), "one two  three", 14, false},
        EditCase{"CtrlLeftOnce", join({typed("one two  three"), {k(Kind::CtrlLeft)}}), "one two  three", 9,
                 false},
        EditCase{"CtrlLeftTwice", join({typed("one two  three"), {k(Kind::CtrlLeft), k(Kind::CtrlLeft)}}),
                 "one two  three", 4, false},
        EditCase{"CtrlLeftFromBlanks", join({typed("one   "), {k(Kind::CtrlLeft)}}), "one   ", 0, false},
        EditCase{"CtrlLeftFromInsideWord", join({typed("one two"), {kLeft, k(Kind::CtrlLeft)}}), "one two", 4,
                 false},
        EditCase{"CtrlRightOnce", join({typed("one two  three"), {k(Kind::Home), k(Kind::CtrlRight)}}),
                 "one two  three", 4, false},
        EditCase{"CtrlRightTwice",
                 join({typed("one two  three"), {k(Kind::Home), k(Kind::CtrlRight), k(Kind::CtrlRight)}}),
                 "one two  three", 9, false},
        EditCase{"CtrlRightToEnd",
                 join({typed("one two"), {k(Kind::Home), k(Kind::CtrlRight), k(Kind::CtrlRight)}}), "one two",
                 7, false},
        EditCase{"CtrlRightFromLeadingBlanks", join({typed("  ab"), {k(Kind::Home), k(Kind::CtrlRight)}}),
                 "  ab", 2, false},
        // Tab inserts blanks up to the next multiple of 8, in overwrite mode too.
        EditCase{"TabFromStart", {k(Kind::Tab)}, "        ", 8, false},
        EditCase{"TabAfterThree", join({typed("abc"), {k(Kind::Tab)}, typed("d")}), "abc     d", 9, false},
        EditCase{"TabAtEight", join({typed("abcdefgh"), {k(Kind::Tab)}}), "abcdefgh        ", 16, false},
        EditCase{"TabInsertsInOverwrite", join({typed("abcd"), {k(Kind::Home), k(Kind::Right), k(Kind::Tab)}}),
                 "a       bcd", 8, false},
        EditCase{"TabKeepsInsertMode", join({typed("ab"), {k(Kind::Insert), k(Kind::Tab)}}), "ab      ", 8,
                 true},
        // Bytes are taken as they come: a UTF-8 character is several of them.
        EditCase{"Utf8Bytes", typed("\xC3\xA9"), "\xC3\xA9", 2, false},
        EditCase{"NulAndHighBytes", join({typed(std::string_view("\0\xFF", 2))}), std::string("\0\xFF", 2), 2,
                 false}),
    [](const testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(LineEditor, EndingKeysGiveTheirOutcomeAndKeepTheText) {
  // Control stands in the table although it does not end the answer: it is refused, and like the
  // others it must leave the line as it was.
  const std::pair<Kind, Outcome> table[] = {
      {Kind::Enter, Outcome::Done},
      {Kind::Break, Outcome::Break},
      {Kind::EndOfInput, Outcome::EndOfInput},
      {Kind::Control, Outcome::Refused},
  };
  for (const auto& [kind, outcome] : table) {
    // A new editor for each row, so that no row depends on what an editor does with keys after
    // Enter or Break.
    LineEditor editor;
    for (const Key& key : typed("abc")) editor.feed(key);
    // Moves from 3 to 2, away from both ends. A key that jumped to the start or the end of the
    // line would then show in the position check.
    editor.feed(kLeft);
    EXPECT_EQ(editor.feed(Key::of(kind)), outcome) << static_cast<int>(kind);
    EXPECT_EQ(editor.text(), "abc");
    EXPECT_EQ(editor.position(), 2u);
  }
}

TEST(LineEditor, HoldsAtMost255Bytes) {
  LineEditor editor;
  for (const Key& key : typed(std::string(255, 'x'))) ASSERT_EQ(editor.feed(key), Outcome::Editing);
  // Appending and inserting refuse the 256th byte; the line is unchanged.
  EXPECT_EQ(editor.feed(Key::character('y')), Outcome::Refused);
  // Position 0 with insert mode on makes the next byte a true insertion, which would have to push
  // all 255 bytes to the right.
  editor.feed(Key::of(Kind::Home));
  editor.feed(Key::of(Kind::Insert));
  EXPECT_EQ(editor.feed(Key::character('y')), Outcome::Refused);
  EXPECT_EQ(editor.text(), std::string(255, 'x'));
  EXPECT_EQ(editor.position(), 0u);
  // Typing over a byte in overwrite mode still fits.
  editor.feed(Key::of(Kind::Insert));
  // This also shows that the refused byte left insert mode on. The Insert key above then switches
  // to overwrite; had the refusal ended insert mode, the same key would have turned it on again
  // and this byte would be refused.
  EXPECT_EQ(editor.feed(Key::character('y')), Outcome::Editing);
  EXPECT_EQ(editor.text(), "y" + std::string(254, 'x'));
  // After one byte less, one more fits.
  editor.feed(Key::of(Kind::Backspace));
  // The y left the position at 1, so Backspace erased it and 254 bytes remain. Without End the z
  // would replace the first x and the length would stay 254.
  editor.feed(Key::of(Kind::End));
  EXPECT_EQ(editor.feed(Key::character('z')), Outcome::Editing);
  EXPECT_EQ(editor.text().size(), 255u);
  EXPECT_EQ(editor.text().back(), 'z');
}

TEST(LineEditor, ATabThatDoesNotFitWholeIsRefused) {
  LineEditor editor;
  for (const Key& key : typed(std::string(250, 'x'))) editor.feed(key);
  // From position 250 a tab needs 6 blanks (to 256): one too many.
  EXPECT_EQ(editor.feed(Key::of(Kind::Tab)), Outcome::Refused);
  // The refusal is all or nothing: the five blanks that would still fit are not inserted either.
  EXPECT_EQ(editor.text(), std::string(250, 'x'));
  EXPECT_EQ(editor.position(), 250u);
  editor.feed(Key::of(Kind::Backspace));
  editor.feed(Key::of(Kind::Backspace));
  // 248 is a multiple of 8: the tab goes on to 256, again one too many.
  EXPECT_EQ(editor.feed(Key::of(Kind::Tab)), Outcome::Refused);
  // Goes from 248 to 247. Since 248 is the highest multiple of 8 within 255 bytes, 247 is the last
  // position from which a tab at the end of the line fits.
  editor.feed(Key::of(Kind::Backspace));
  EXPECT_EQ(editor.feed(Key::of(Kind::Tab)), Outcome::Editing);  // 247 + 1 blank = 248
  EXPECT_EQ(editor.text(), std::string(247, 'x') + " ");
}

TEST(LineEditor, ResetStartsAFreshAnswerInOverwriteMode) {
  LineEditor editor;
  for (const Key& key : typed("abc")) editor.feed(key);
  // Puts the editor in a state where text, position and mode all differ from a fresh one, so each
  // check after reset() can fail on its own.
  editor.feed(Key::of(Kind::Insert));
  editor.reset();
  EXPECT_EQ(editor.text(), "");
  EXPECT_EQ(editor.position(), 0u);
  EXPECT_FALSE(editor.insertMode());
}

TEST(LineEditor, EditedLineAfterEnterIsTheAnswer) {
  // "c:\wads\e1n1.wad", then back to the n, typed over with m, then Enter.
  LineEditor editor;
  for (const Key& key : typed("c:\\wads\\e1n1.wad")) editor.feed(key);
  // The text has 16 bytes, so six steps left lead to position 10, where the n stands (the e is at
  // 8). Overwrite mode then replaces it without changing the length.
  for (int i = 0; i < 6; ++i) editor.feed(kLeft);
  editor.feed(Key::character('m'));
  // Enter arrives at position 11, in the middle of the line. The answer is still the whole text,
  // not just the part in front of the position.
  EXPECT_EQ(editor.feed(Key::of(Kind::Enter)), Outcome::Done);
  EXPECT_EQ(editor.text(), "c:\\wads\\e1m1.wad");
}

}  // namespace
