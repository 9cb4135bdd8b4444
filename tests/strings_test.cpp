// The string operations, their refusals, and the failure messages and locations.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "common/program/failure.h"
#include "common/text/strings.h"

namespace {

using namespace common;

// The third text holds the neighbours of the letter ranges: "@" and "[" border A to Z, "`" and "{"
// border a to z, so a range check that is off by one fails here.
TEST(UpperCase, OnlyTheLettersAToZChange) {
  EXPECT_EQ(upperCase("quit"), "QUIT");
  EXPECT_EQ(upperCase("e1m1.wad"), "E1M1.WAD");
  EXPECT_EQ(upperCase("Same 123 @[`{~"), "SAME 123 @[`{~");
  EXPECT_EQ(upperCase(""), "");
  // Bytes above 127 stay as they are, whatever letter they show on the PC screen.
  const std::string high = "\x81\xA4\xE0\xFF";
  EXPECT_EQ(upperCase(high), high);
  // The explicit length 3 keeps the bytes after the NUL; built from the bare literal, both strings
  // would end after their first letter and "b" would go untested.
  EXPECT_EQ(upperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
}

// The operation is held as a callable, so it runs inside the test body and not while the table is
// built; a throw then counts against that one row. `name` also ends the test's name, so it must be
// unique in the table and hold only letters, digits or '_'.
struct PartCase {
  const char* name;
  std::function<std::string()> make;
  std::string expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// PartCase. A failing row then prints its name in place of the struct's bytes.
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class Parts : public testing::TestWithParam<PartCase> {};

// Both sides are std::string, so length and embedded NUL bytes count too, which rows such as
// MiddleKeepsNul and CodeZero rely on.
TEST_P(Parts, TakeTheAskedBytes) { EXPECT_EQ(GetParam().make(), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Parts,
    testing::Values(
        PartCase{"LeftSome", [] { return leftPart("E1M1THINGS", 4); }, "E1M1"},
        PartCase{"LeftZero", [] { return leftPart("abc", 0); }, ""},
        PartCase{"LeftExact", [] { return leftPart("abc", 3); }, "abc"},
        PartCase{"LeftMore", [] { return leftPart("abc", 300); }, "abc"},
        PartCase{"LeftHuge", [] { return leftPart("abc", std::numeric_limits<std::int64_t>::max()); },
                 "abc"},
        PartCase{"LeftOfEmpty", [] { return leftPart("", 5); }, ""},
        // The right part of a short form: no filling when the text is shorter.
        PartCase{"RightShortForm7", [] { return rightPart(" 7", 4); }, " 7"},
        PartCase{"RightShortForm12345", [] { return rightPart(" 12345", 4); }, "2345"},
        PartCase{"RightZero", [] { return rightPart("abc", 0); }, ""},
        PartCase{"RightHuge", [] { return rightPart("abc", std::numeric_limits<std::int64_t>::max()); },
                 "abc"},
        PartCase{"MiddleInside", [] { return middlePart("HERETIC", 3, 3); }, "RET"},
        PartCase{"MiddleFromStart", [] { return middlePart("HERETIC", 1, 1); }, "H"},
        PartCase{"MiddleCutAtEnd", [] { return middlePart("HERETIC", 6, 10); }, "IC"},
        PartCase{"MiddleLastByte", [] { return middlePart("HERETIC", 7, 1); }, "C"},
        PartCase{"MiddleBeyondEnd", [] { return middlePart("HERETIC", 8, 1); }, ""},
        PartCase{"MiddleFarBeyond", [] { return middlePart("abc", std::numeric_limits<std::int64_t>::max(), 1); },
                 ""},
        PartCase{"MiddleZeroCount", [] { return middlePart("abc", 2, 0); }, ""},
        PartCase{"MiddleHugeCount", [] { return middlePart("abc", 2, std::numeric_limits<std::int64_t>::max()); },
                 "bc"},
        PartCase{"MiddleKeepsNul", [] { return middlePart(std::string("A\0\0B", 4), 2, 2); },
                 std::string("\0\0", 2)},
        PartCase{"CodeToText", [] { return textFromCode(65); }, "A"},
        PartCase{"CodeZero", [] { return textFromCode(0); }, std::string("\0", 1)},
        PartCase{"Code255", [] { return textFromCode(255); }, "\xFF"}),
    [](const testing::TestParamInfo<PartCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(FirstByteCode, IsTheUnsignedCodeOfTheFirstByte) {
  EXPECT_EQ(firstByteCode("A"), 65);
  EXPECT_EQ(firstByteCode("ab"), 97);
  // The text is a NUL and an "x", given by length: a first byte of 0 is a valid answer, while an
  // empty text is refused in the table below.
  EXPECT_EQ(firstByteCode(std::string("\0x", 2)), 0);
  // Where char is signed, byte 0xFF holds -1, so 255 comes out only if the byte is made unsigned
  // before it is widened.
  EXPECT_EQ(firstByteCode("\xFF"), 255);
  EXPECT_EQ(firstByteCode("\x80"), 128);
}

struct RefusalCase {
  const char* name;
  std::function<void()> call;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, FailWithIllegalFunctionCall) {
  try {
    GetParam().call();
    // Runs when the call returned normally; FAIL() records the failure and leaves the test body.
    // An exception of another type passes the catch below, and GoogleTest by default reports it as
    // a failure.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.fault(), Fault::IllegalFunctionCall);
    EXPECT_EQ(failure.where().operation, Operation::StringOperation);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    EXPECT_STREQ(failure.what(), "Illegal function call");
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(
        RefusalCase{"LeftNegative", [] { (void)leftPart("abc", -1); }},
        RefusalCase{"RightNegative", [] { (void)rightPart("abc", -1); }},
        RefusalCase{"RightMostNegative",
                    [] { (void)rightPart("abc", std::numeric_limits<std::int64_t>::min()); }},
        RefusalCase{"MiddleStartZero", [] { (void)middlePart("abc", 0, 1); }},
        RefusalCase{"MiddleStartNegative", [] { (void)middlePart("abc", -5, 1); }},
        RefusalCase{"MiddleCountNegative", [] { (void)middlePart("abc", 1, -1); }},
        RefusalCase{"MiddleOfEmptyStartZero", [] { (void)middlePart("", 0, 0); }},
        RefusalCase{"FirstCodeOfEmpty", [] { (void)firstByteCode(""); }},
        RefusalCase{"CodeNegative", [] { (void)textFromCode(-1); }},
        RefusalCase{"Code256", [] { (void)textFromCode(256); }},
        RefusalCase{"CodeHuge", [] { (void)textFromCode(std::int64_t{1} << 40); }}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(FailureMessages, EveryFaultHasItsText) {
  // A new fault is not picked up by itself; it needs its own row here.
  const std::pair<Fault, const char*> table[] = {
      {Fault::BadFileName, "Bad file name"},
      {Fault::BadFileNameOrNumber, "Bad file name or number"},
      {Fault::PathNotFound, "Path not found"},
      {Fault::PathFileAccess, "Path/File access error"},
      {Fault::PermissionDenied, "Permission denied"},
      {Fault::TooManyFiles, "Too many files"},
      {Fault::DiskFull, "Disk full"},
      {Fault::BadRecordNumber, "Bad record number"},
      {Fault::IllegalFunctionCall, "Illegal function call"},
  };
  for (const auto& [fault, text] : table) {
    EXPECT_EQ(faultMessage(fault), text);
    // The failure carries a location, so the check of what() also shows that the message is the
    // fault's text alone, with no location added.
    const Failure failure(fault, {Operation::ReadBytes, 4});
    EXPECT_STREQ(failure.what(), text);
    EXPECT_EQ(failure.fault(), fault);
  }
}

TEST(FailureLocation, FourAndFourUpperCaseHexDigits) {
  // The operation gives the four digits before the colon and the number the four after it, filled
  // with zeros: OpenFile with 2 gives 0A01 and 0002.
  EXPECT_EQ(locationText({Operation::OpenFile, 2}), "0A01:0002");
  EXPECT_EQ(locationText({Operation::CloseFile, 0}), "0A05:0000");
  EXPECT_EQ(locationText({Operation::StringOperation, 0xBEEF}), "0B01:BEEF");
  EXPECT_EQ(locationText({Operation::WriteBytes, 0xFFFF}), "0A04:FFFF");
  const Failure failure(Fault::DiskFull, {Operation::WriteBytes, 4});
  // Goes through a Failure to check that where() hands back the location it was built with.
  EXPECT_EQ(locationText(failure.where()), "0A04:0004");
}

}  // namespace
