// How a typed line reads as a text answer and as a whole-number answer.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/console/console.h"

namespace {

using common::parseTextAnswer;
using common::parseWholeNumberAnswer;
using Status = common::WholeNumberAnswer::Status;

struct TextCase {
  std::string line;
  bool accepted;
  std::string text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << "\"" << c.line << "\""; }

class TextAnswers : public testing::TestWithParam<TextCase> {};

TEST_P(TextAnswers, ReadTheLine) {
  const common::TextAnswer answer = parseTextAnswer(GetParam().line);
  EXPECT_EQ(answer.accepted, GetParam().accepted) << "line \"" << GetParam().line << "\"";
  if (GetParam().accepted) {
    EXPECT_EQ(answer.text, GetParam().text) << GetParam().line;
  }
}

// A line the Console takes as typed, with no parse, is one the parse takes whole; and of the
// lines without quotes, every one the parse takes whole is taken as typed.
TEST_P(TextAnswers, TakenAsTypedOnlyWhereTheParseKeepsTheLine) {
  const std::string& line = GetParam().line;
  const common::TextAnswer answer = parseTextAnswer(line);
  const bool keptWhole = answer.accepted && answer.text == line;
  if (common::isTextAsTyped(line)) {
    EXPECT_TRUE(keptWhole) << "line \"" << line << "\"";
  }
  if (line.find('"') == std::string::npos) {
    EXPECT_EQ(keptWhole, common::isTextAsTyped(line)) << "line \"" << line << "\"";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, TextAnswers,
    testing::Values(
        TextCase{"y", true, "y"}, TextCase{"   y   ", true, "y"}, TextCase{"", true, ""},
        TextCase{"     ", true, ""}, TextCase{"E1M1.WAD", true, "E1M1.WAD"},
        TextCase{"C:\\WADS\\MY MAP.WAD  ", true, "C:\\WADS\\MY MAP.WAD"},
        TextCase{"\tquit\t", true, "quit"},
        TextCase{"quit\r", true, "quit"},  // a line from a CR LF file
        // A comma would start a second answer.
        TextCase{"y,n", false, ""}, TextCase{",", false, ""}, TextCase{"y ,", false, ""},
        // Between double quotes blanks and commas stay.
        TextCase{"\"a,b\"", true, "a,b"}, TextCase{"  \"  a b  \"  ", true, "  a b  "},
        TextCase{"\"open", true, "open"}, TextCase{"\"open  ", true, "open  "},
        TextCase{"\"\"", true, ""}, TextCase{"\"a\"b", false, ""},
        TextCase{"\"a\",b", false, ""}, TextCase{"\"a\" \"b\"", false, ""},
        // A quote that is not the first character is an ordinary byte.
        TextCase{"a\"b\"", true, "a\"b\""},
        TextCase{std::string("A\0B", 3), true, std::string("A\0B", 3)},
        TextCase{"\xE9t\xE9", true, "\xE9t\xE9"}));
// clang-format on

struct NumberCase {
  std::string line;
  Status status;
  int value;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << "\"" << c.line << "\""; }

class WholeNumberAnswers : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberAnswers, ReadTheLine) {
  const common::WholeNumberAnswer answer = parseWholeNumberAnswer(GetParam().line);
  EXPECT_EQ(answer.status, GetParam().status) << "line \"" << GetParam().line << "\"";
  if (GetParam().status == Status::Accepted) {
    EXPECT_EQ(answer.value, GetParam().value) << "line \"" << GetParam().line << "\"";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, WholeNumberAnswers,
    testing::Values(
        NumberCase{"3", Status::Accepted, 3}, NumberCase{"  3  ", Status::Accepted, 3},
        NumberCase{"3 4", Status::Accepted, 34},  // blanks inside a number are skipped
        NumberCase{"", Status::Accepted, 0}, NumberCase{"   ", Status::Accepted, 0},
        NumberCase{"3x", Status::Redo, 0}, NumberCase{"abc", Status::Redo, 0},
        NumberCase{"x3", Status::Redo, 0}, NumberCase{"3,4", Status::Redo, 0},
        NumberCase{"-", Status::Redo, 0}, NumberCase{".", Status::Redo, 0},
        NumberCase{"-7", Status::Accepted, -7}, NumberCase{"+7", Status::Accepted, 7},
        NumberCase{"07", Status::Accepted, 7}, NumberCase{"7\r", Status::Accepted, 7},
        // A fraction goes to the nearest whole number, a half to the even one.
        NumberCase{"2.5", Status::Accepted, 2}, NumberCase{"3.5", Status::Accepted, 4},
        NumberCase{"0.6", Status::Accepted, 1}, NumberCase{".4", Status::Accepted, 0},
        NumberCase{"-2.5", Status::Accepted, -2}, NumberCase{"-3.5", Status::Accepted, -4},
        NumberCase{"-0.4", Status::Accepted, 0}, NumberCase{"2.5000001", Status::Accepted, 3},
        NumberCase{"1E2", Status::Accepted, 100}, NumberCase{"15D-1", Status::Accepted, 2},
        NumberCase{"1E", Status::Accepted, 1},
        // The range of a whole16, checked after rounding.
        NumberCase{"32767", Status::Accepted, 32767},
        NumberCase{"-32768", Status::Accepted, -32768},
        NumberCase{"32767.4", Status::Accepted, 32767},
        NumberCase{"-32768.5", Status::Accepted, -32768},
        NumberCase{"32767.5", Status::Overflow, 0}, NumberCase{"32768", Status::Overflow, 0},
        NumberCase{"-32769", Status::Overflow, 0}, NumberCase{"40000", Status::Overflow, 0},
        NumberCase{"1E40", Status::Overflow, 0}, NumberCase{"1E400", Status::Overflow, 0},
        NumberCase{"-1E400", Status::Overflow, 0},
        NumberCase{"99999999999999999999", Status::Overflow, 0},
        // Something after an overflowing number is still a plain refusal.
        NumberCase{"40000x", Status::Redo, 0},
        // The &H and &O forms are read without wrapping to 16 bits.
        NumberCase{"&H7FFF", Status::Accepted, 32767}, NumberCase{"&HFFFF", Status::Overflow, 0},
        NumberCase{"&h10", Status::Accepted, 16}, NumberCase{"&O777", Status::Accepted, 511},
        NumberCase{"&17", Status::Accepted, 15}, NumberCase{"  &H1F  ", Status::Accepted, 31},
        NumberCase{"&H1 0", Status::Redo, 0}, NumberCase{"&H", Status::Redo, 0},
        NumberCase{"&8", Status::Redo, 0}, NumberCase{"&HG", Status::Redo, 0},
        // The type marks: # and ! are always taken; % wants a whole16, & a whole number.
        NumberCase{"5#", Status::Accepted, 5}, NumberCase{"5!", Status::Accepted, 5},
        NumberCase{"5%", Status::Accepted, 5}, NumberCase{"5&", Status::Accepted, 5},
        NumberCase{"2.5#", Status::Accepted, 2}, NumberCase{"2.5!", Status::Accepted, 2},
        NumberCase{"2.0%", Status::Accepted, 2}, NumberCase{"5 % ", Status::Accepted, 5},
        NumberCase{"2.5%", Status::TypeMismatch, 0}, NumberCase{"2.5&", Status::TypeMismatch, 0},
        NumberCase{"40000%", Status::TypeMismatch, 0},
        NumberCase{"-32769%", Status::TypeMismatch, 0},
        NumberCase{"40000&", Status::Overflow, 0}, NumberCase{"40000#", Status::Overflow, 0},
        NumberCase{"&H10%", Status::Accepted, 16},
        NumberCase{"5%%", Status::Redo, 0}, NumberCase{"5#!", Status::Redo, 0},
        NumberCase{"%", Status::Redo, 0}, NumberCase{"#5", Status::Redo, 0},
        NumberCase{std::string("5\0", 2), Status::Redo, 0}));
// clang-format on

TEST(WholeNumberAnswers, AFullLineOfDigitsOverflows) {
  EXPECT_EQ(parseWholeNumberAnswer(std::string(255, '9')).status, Status::Overflow);
  EXPECT_EQ(parseWholeNumberAnswer(std::string(254, ' ') + "7").value, 7);
  EXPECT_EQ(parseWholeNumberAnswer(std::string(250, '0') + "12345").value, 12345);
}

}  // namespace
