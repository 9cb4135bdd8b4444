// The signed short form, hexadecimal text, numbers read from text and fixed-width fields.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

#include "common/text/number_scan.h"
#include "common/text/number_text.h"

namespace {

using common::countForm;
using common::hexText;
using common::setField;
using common::shortForm;
using common::textToNumber;

struct SingleCase {
  float value;
  const char* text;
};
void PrintTo(const SingleCase& c, std::ostream* os) {
  *os << std::setprecision(9) << c.value << " -> \"" << c.text << "\"";
}

class SingleShortForm : public testing::TestWithParam<SingleCase> {};

TEST_P(SingleShortForm, ShowsTheSignedShortForm) {
  EXPECT_EQ(shortForm(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SingleShortForm,
    testing::Values(
        SingleCase{0.0f, " 0"}, SingleCase{7.0f, " 7"}, SingleCase{12.0f, " 12"},
        SingleCase{-3.0f, "-3"}, SingleCase{0.5f, " .5"}, SingleCase{-0.5f, "-.5"},
        SingleCase{100.0f / 3.0f, " 33.33333"}, SingleCase{2.0f / 3.0f, " .6666667"},
        SingleCase{0.05f, " .05"}, SingleCase{123.456f, " 123.456"},
        SingleCase{-1234.5f, "-1234.5"}, SingleCase{65535.0f, " 65535"},
        SingleCase{1000000.0f, " 1000000"}, SingleCase{9999999.0f, " 9999999"},
        SingleCase{10000000.0f, " 1E+07"}, SingleCase{12345678.0f, " 1.234568E+07"},
        SingleCase{16777216.0f, " 1.677722E+07"}, SingleCase{11096488.0f, " 1.109649E+07"},
        // 1048576.5 is 10485765 tenths: the 8th digit 5 goes up, not to the even neighbour.
        SingleCase{1048576.5f, " 1048577"}, SingleCase{0.0000001f, " .0000001"},
        SingleCase{0.00000015f, " 1.5E-07"}, SingleCase{0.00001234f, " 1.234E-05"},
        SingleCase{0.001234f, " .001234"}, SingleCase{0.01234567f, " 1.234567E-02"},
        SingleCase{0.1234567f, " .1234567"}, SingleCase{1e38f, " 1E+38"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edges, SingleShortForm,
    testing::Values(
        SingleCase{-0.0f, " 0"},  // negative zero has no sign
        // 99999995 tenths: the carry runs through every 9 and out of the first digit.
        SingleCase{9999999.5f, " 1E+07"}, SingleCase{-9999999.5f, "-1E+07"},
        // 0.99999988079...: 9999998|8 rounds up to 9999999.
        SingleCase{0.9999999f, " .9999999"},
        // 1.00000001168...e-7: the 8th digit 0 cuts the rest away.
        SingleCase{1e-7f, " .0000001"}, SingleCase{-1e-7f, "-.0000001"},
        SingleCase{1e-8f, " 1E-08"},
        // e + k = 7 is the last fixed case; 1234567.5 carries into 1234568.
        SingleCase{1234567.5f, " 1234568"}, SingleCase{123456.7f, " 123456.7"},
        SingleCase{1e7f + 2.0f, " 1E+07"},  // 10000002: the 8th digit 2 is dropped
        SingleCase{100.0f, " 100"}, SingleCase{1.5f, " 1.5"}, SingleCase{0.1f, " .1"},
        SingleCase{-0.001f, "-.001"}, SingleCase{0.3f, " .3"},
        SingleCase{std::numeric_limits<float>::max(), " 3.402823E+38"},
        SingleCase{std::numeric_limits<float>::min(), " 1.175494E-38"},
        // The smallest subnormal single, 2^-149: 105 exact digits, all but 7 dropped.
        SingleCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        SingleCase{-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
        SingleCase{1e20f, " 1E+20"}, SingleCase{8388607.5f, " 8388608"}));
// clang-format on

TEST(SingleShortForm, NonFiniteValuesStillGiveASignedText) {
  EXPECT_EQ(shortForm(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(shortForm(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(shortForm(std::numeric_limits<float>::quiet_NaN()), " NAN");
}

// A single holds every whole number up to 2^24 exactly; below ten million its short form is
// the sign and the plain digits (map numbers and counts are such values).
TEST(SingleShortForm, WholeValuesBelowTenMillionAreTheirDigits) {
  // The expected forms are built by appending to the sign: a literal put in front of a
  // temporary string draws a false overlap warning (-Wrestrict) from g++ 12 in Release builds.
  const auto signed_ = [](char sign, std::int64_t whole) {
    std::string form(1, sign);
    form += std::to_string(whole);
    return form;
  };
  for (std::int64_t whole = 1; whole < 10'000'000; whole += 9973) {
    ASSERT_EQ(shortForm(static_cast<float>(whole)), signed_(' ', whole));
    ASSERT_EQ(shortForm(static_cast<float>(-whole)), signed_('-', whole));
  }
  for (std::int64_t whole : {1, 9, 10, 99, 100, 999, 1000, 65536, 8388607, 8388608, 9999999})
    EXPECT_EQ(shortForm(static_cast<float>(whole)), signed_(' ', whole));
  // Half way to the next whole number is no whole value: it keeps its point.
  for (std::int64_t whole : {0, 1, 99, 1000, 65536, 999999}) {
    std::string half = whole == 0 ? std::string(" ") : signed_(' ', whole);
    half += ".5";
    EXPECT_EQ(shortForm(static_cast<float>(whole) + 0.5f), half);
  }
}

// The exact decimal digits of singles all over the range, checked against the C library's
// exact conversion: the shown value is the exact value cut to 16 digits (half up) and then
// to 7 by its 8th digit, and the form has at most 7 digits and no 0 before a leading point.
TEST(SingleShortForm, AgreesWithExactConversionOverTheWholeRange) {
  int checked = 0;
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 10007u) {
    const float value = std::bit_cast<float>(bits);
    char exact[160];
    std::snprintf(exact, sizeof exact, "%.119e", static_cast<double>(value));
    std::string digits;
    const char* p = exact;
    for (; *p != 'e'; ++p) {
      if (*p >= '0' && *p <= '9') digits += *p;
    }
    int power = std::atoi(p + 1);  // value = d.ddd... * 10^power
    auto round = [&](std::size_t keep) {
      const bool up = digits[keep] >= '5';
      digits.resize(keep);
      if (!up) return;
      std::size_t i = keep;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++power;
      } else {
        ++digits[i - 1];
      }
    };
    round(16);
    round(7);
    const std::string reference =
        digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(power);
    const std::string shown = shortForm(value);
    ASSERT_EQ(std::strtod(shown.c_str(), nullptr), std::strtod(reference.c_str(), nullptr))
        << "bits " << bits << " shown " << shown << " reference " << reference;
    ASSERT_EQ(shown[0], ' ');
    ASSERT_NE(shown.substr(0, 3), " 0.") << shown;
    std::size_t shownDigits = 0;
    for (char c : shown.substr(0, shown.find('E'))) shownDigits += (c >= '0' && c <= '9');
    ASSERT_LE(shownDigits, 7u) << shown;
    ++checked;
  }
  EXPECT_GT(checked, 200000);
}

// The text held in place is the short form's, whole or not: a whole value of seven digits or
// fewer is formed in place, every other value goes through shortForm.
TEST(SingleShortForm, HeldInPlaceIsTheSameText) {
  using limits = std::numeric_limits<float>;
  // clang-format off
  const float values[] = {
      0.0f, -0.0f, 1.0f, -1.0f, 9.0f, 10.0f, 32.0f, 99.0f, 0.5f, -0.5f, 123.25f,
      9999999.0f, -9999999.0f, 9999999.5f, 10000000.0f, -10000000.0f, 16777216.0f, 1e20f, 1e-8f,
      limits::max(), limits::denorm_min(), limits::infinity(), -limits::infinity(),
      limits::quiet_NaN()};
  // clang-format on
  for (float value : values)
    EXPECT_EQ(common::shortText(value).view(), shortForm(value)) << std::setprecision(9) << value;
}

struct WholeCase {
  std::int64_t value;
  const char* text;
};

class WholeShortForm : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeShortForm, KeepsEveryDigit) { EXPECT_EQ(shortForm(GetParam().value), GetParam().text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, WholeShortForm,
    testing::Values(WholeCase{0, " 0"}, WholeCase{123, " 123"}, WholeCase{-1, "-1"},
                    WholeCase{11096488, " 11096488"},  // a file length, never in exponent form
                    WholeCase{-2147483648LL, "-2147483648"},
                    WholeCase{4294967296LL, " 4294967296"},
                    WholeCase{std::numeric_limits<std::int64_t>::max(), " 9223372036854775807"},
                    WholeCase{std::numeric_limits<std::int64_t>::min(),
                              "-9223372036854775808"}));
// clang-format on

TEST(WholeShortForm, IntOverloadIsTheWholeForm) {
  EXPECT_EQ(shortForm(10000000), " 10000000");
  EXPECT_EQ(shortForm(-32768), "-32768");
}

struct CountCase {
  std::uint64_t count;
  const char* text;
};

class CountForm : public testing::TestWithParam<CountCase> {};

TEST_P(CountForm, ShowsTheNearestSingle) {
  EXPECT_EQ(countForm(GetParam().count), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CountForm,
    testing::Values(CountCase{0, " 0"}, CountCase{7, " 7"}, CountCase{9999999, " 9999999"},
                    CountCase{10000000, " 1E+07"}, CountCase{16777216, " 1.677722E+07"},
                    // 16777217 has no single of its own; it shows as its neighbour.
                    CountCase{16777217, " 1.677722E+07"}, CountCase{123456789, " 1.234568E+08"},
                    CountCase{std::numeric_limits<std::uint64_t>::max(), " 1.844674E+19"}));
// clang-format on

struct HexCase {
  std::int64_t value;
  const char* text;
};

class HexText : public testing::TestWithParam<HexCase> {};

TEST_P(HexText, UpperCaseDigitsWithoutLeadingZeros) {
  EXPECT_EQ(hexText(GetParam().value), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, HexText,
    testing::Values(HexCase{0, "0"}, HexCase{1, "1"}, HexCase{15, "F"}, HexCase{16, "10"},
                    HexCase{255, "FF"}, HexCase{4096, "1000"}, HexCase{0xABCDEF, "ABCDEF"},
                    HexCase{2147483647, "7FFFFFFF"},
                    // Negative values are their 32-bit two's complement.
                    HexCase{-1, "FFFFFFFF"}, HexCase{-16, "FFFFFFF0"},
                    HexCase{-2147483648LL, "80000000"},
                    HexCase{0x123456789LL, "123456789"}));
// clang-format on

struct ReadCase {
  std::string text;
  double value;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class TextToNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(TextToNumber, ReadsTheNumberAtTheStart) {
  const double got = textToNumber(GetParam().text);
  if (std::isinf(GetParam().value)) {
    EXPECT_EQ(got, GetParam().value);
  } else {
    EXPECT_DOUBLE_EQ(got, GetParam().value) << "text \"" << GetParam().text << "\"";
  }
}

const double kInf = std::numeric_limits<double>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, TextToNumber,
    testing::Values(
        ReadCase{"01", 1}, ReadCase{std::string("1\0\0\0", 4), 1}, ReadCase{"E", 0},
        ReadCase{"3A", 3}, ReadCase{"A3", 0}, ReadCase{"-5", -5}, ReadCase{"2.5", 2.5},
        ReadCase{"", 0}, ReadCase{" 1 2", 12},
        // Blanks are skipped wherever they stand, the four kinds of them.
        ReadCase{"\t\r\n 7", 7}, ReadCase{"- 5", -5}, ReadCase{"+5", 5},
        ReadCase{" 1 . 5 e 1", 15}, ReadCase{"1 2 3 4 5 6 7 8 9", 123456789},
        ReadCase{".5", 0.5}, ReadCase{"5.", 5}, ReadCase{"1.2.3", 1.2},
        ReadCase{"1E3", 1000}, ReadCase{"1e3", 1000}, ReadCase{"1D3", 1000},
        ReadCase{"1d-2", 0.01}, ReadCase{"2.5E+1", 25}, ReadCase{"1E", 1},
        ReadCase{"1E+", 1}, ReadCase{"1EX", 1}, ReadCase{"--5", 0}, ReadCase{"+-5", 0},
        ReadCase{".", 0}, ReadCase{"-", 0}, ReadCase{"1,5", 1},
        ReadCase{std::string("1\0" "2", 3), 1},  // a NUL ends the number
        ReadCase{"12345678901234567890", 12345678901234567890.0},
        ReadCase{"1e400", kInf}, ReadCase{"-1e400", -kInf}, ReadCase{"1e-400", 0},
        ReadCase{"1e99999999999999999999", kInf},
        // The &H and &O forms, either case, without blanks inside and without wrapping.
        ReadCase{"&H1F", 31}, ReadCase{"&h1f", 31}, ReadCase{"&HFFFF", 65535},
        ReadCase{"&H7FFF", 32767}, ReadCase{"&HFFFFFFFF", 4294967295.0},
        ReadCase{"&O17", 15}, ReadCase{"&o17", 15}, ReadCase{"&17", 15},
        ReadCase{"&178", 15}, ReadCase{"&8", 0}, ReadCase{"&H 1", 0},
        ReadCase{"&H1 0", 1}, ReadCase{" &H10", 16}, ReadCase{"&", 0},
        ReadCase{"&H", 0}, ReadCase{"&X1", 0}, ReadCase{"-&H10", 0},
        ReadCase{"&HG", 0}));
// clang-format on

TEST(TextToNumber, LongTextsOfDigitsAreReadWhole) {
  EXPECT_EQ(textToNumber(std::string(400, '9')), kInf);
  std::string tiny = ".";  // built by appending (a false -Wrestrict of g++ 12 otherwise)
  tiny += std::string(500, '0');
  tiny += "1e501";
  EXPECT_DOUBLE_EQ(textToNumber(tiny), 1.0);
  EXPECT_DOUBLE_EQ(textToNumber(std::string(300, '0') + "42"), 42.0);
}

TEST(NumberScan, TellsWhetherANumberStoodThereAndWhereItEnded) {
  struct Case {
    const char* text;
    bool found;
    std::size_t end;
  };
  const Case cases[] = {
      {"", false, 0},      {"abc", false, 0}, {"-", false, 0},    {".", false, 0},
      {"&H", false, 0},    {"3", true, 1},    {" 3 ", true, 2},   {"3 4x", true, 3},
      {"1E5%", true, 3},   {"1E", true, 2},   {"&H1F ", true, 4}, {"&H1 0", true, 3},
      {"- 2.5 ", true, 5}, {"&17", true, 3},
  };
  for (const Case& c : cases) {
    const common::NumberScan scan = common::scanNumber(c.text);
    EXPECT_EQ(scan.found, c.found) << c.text;
    EXPECT_EQ(scan.end, c.end) << c.text;
  }
}

// Texts made of the characters that matter to the reader, in every kind of mix: whatever
// stands behind the number does not change it, and the number never reaches past the text.
TEST(NumberScan, WhatFollowsTheNumberIsIgnored) {
  static const char kChars[] = "0123456789..+-eEdD&hHoOfF %#!,x\t";  // and its closing NUL
  const std::string alphabet(kChars, sizeof kChars);
  std::uint32_t state = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(state % 12);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      text += alphabet[(state >> 16) % alphabet.size()];
    }
    state = state * 1103515245u + 12345u;
    const common::NumberScan scan = common::scanNumber(text);
    ASSERT_LE(scan.end, text.size()) << text;
    ASSERT_EQ(scan.found, scan.end > 0) << text;
    const double cut = textToNumber(text.substr(0, scan.end));
    ASSERT_FALSE(std::isnan(scan.value)) << text;
    ASSERT_EQ(cut, scan.value) << "text \"" << text << "\"";
  }
}

struct FieldCase {
  std::size_t width;
  std::string text;
  std::string field;
};

class SetField : public testing::TestWithParam<FieldCase> {};

TEST_P(SetField, FillsExactlyTheWidth) {
  EXPECT_EQ(setField(GetParam().width, GetParam().text), GetParam().field);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SetField,
    testing::Values(FieldCase{4, " 12", " 12 "}, FieldCase{4, " 1234", " 123"},
                    FieldCase{4, " 0", " 0  "}, FieldCase{1, "", " "}, FieldCase{0, "abc", ""},
                    FieldCase{7, "abcdefg", "abcdefg"}, FieldCase{13, "E1M1", "E1M1         "},
                    FieldCase{4, std::string("AB\0\0\0", 5), std::string("AB\0\0", 4)}));
// clang-format on

}  // namespace
