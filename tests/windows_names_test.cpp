// How names reach the Windows file system: the devices Windows finds in every folder, the
// device namespace, a colon that would name a hidden stream, and code page 437 as UTF-16.
// The rules are pure, so they run on every system.

#include "common/files/windows_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  const char* name;
  bool expected;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << '"' << c.name << '"';
}

class NamesDevice : public testing::TestWithParam<NameCase> {};

TEST_P(NamesDevice, OnlyTheDevicesOfEveryFolder) {
  EXPECT_EQ(common::namesDevice(GetParam().name), GetParam().expected) << GetParam().name;
  // The folders before the last component play no part.
  for (const std::string folder : {"C:\\WADS\\", "C:\\WADS/", "maps/", "\\\\?\\C:\\x\\"})
    EXPECT_EQ(common::namesDevice(folder + GetParam().name), GetParam().expected)
        << folder << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, NamesDevice,
    testing::Values(
        // In any letter case, with any extension, and with blanks at the end of the base
        // name, which Windows drops before it looks for a device.
        NameCase{"CON", true}, NameCase{"con.txt", true}, NameCase{"NUL", true},
        NameCase{"nul.wad", true}, NameCase{"Aux", true}, NameCase{"PRN.TXT", true},
        NameCase{"COM1", true}, NameCase{"com9.wad", true}, NameCase{"LPT1", true},
        NameCase{"lpt9.txt", true}, NameCase{"CON .TXT", true}, NameCase{"NUL  ", true},
        NameCase{"CONOUT$", true}, NameCase{"conin$", true}, NameCase{"AUX.WAD.TXT", true},
        // Names that only look like devices.
        NameCase{"COM0.WAD", false}, NameCase{"COM10.TXT", false}, NameCase{"LPT.TXT", false},
        NameCase{"CONSOLE.WAD", false}, NameCase{"NULL.TXT", false}, NameCase{"XCON.TXT", false},
        NameCase{"E1M1.CON", false}, NameCase{" CON", false}, NameCase{"", false}));
// clang-format on

TEST(NamesDevice, LooksOnlyAtTheLastComponent) {
  EXPECT_FALSE(common::namesDevice("CON\\E1M1.WAD"));
  EXPECT_FALSE(common::namesDevice("C:/NUL/"));
  EXPECT_TRUE(common::namesDevice("C:/WADS/NUL"));
}

class NamesDeviceSpace : public testing::TestWithParam<NameCase> {};

TEST_P(NamesDeviceSpace, OnlyTheDotForm) {
  EXPECT_EQ(common::namesDeviceSpace(GetParam().name), GetParam().expected) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, NamesDeviceSpace,
    testing::Values(
        NameCase{"\\\\.\\C:", true}, NameCase{"\\\\.\\pipe\\census", true},
        NameCase{"//./pipe/census", true}, NameCase{"\\/.\\NUL", true},
        // The long path form reaches a folder.
        NameCase{"\\\\?\\C:\\WADS", false},
        NameCase{"\\\\.", false}, NameCase{".\\E1M1.WAD", false}, NameCase{"\\\\server\\share", false},
        NameCase{"C:\\WADS\\E1M1.WAD", false}, NameCase{"", false}));
// clang-format on

class HasStrayColon : public testing::TestWithParam<NameCase> {};

TEST_P(HasStrayColon, AnywhereButBehindALeadingDriveLetter) {
  EXPECT_EQ(common::hasStrayColon(GetParam().name), GetParam().expected) << GetParam().name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, HasStrayColon,
    testing::Values(
        NameCase{"C:\\WADS\\E1M1.WAD", false}, NameCase{"c:E1M1.WAD", false},
        NameCase{"E1M1.WAD", false}, NameCase{"\\\\?\\C:\\WADS\\E1M1.WAD", false},
        NameCase{"", false},
        // A stream of a file, a drive of more than one letter or none, a second colon.
        NameCase{"E1.WAD:x", true}, NameCase{"C:\\WADS\\E1.WAD:HIDDEN", true},
        NameCase{"\\\\?\\C:\\E1.WAD:x", true}, NameCase{"1:\\E1M1.WAD", true},
        NameCase{":E1M1.WAD", true}, NameCase{"C::", true}, NameCase{"AB:\\E1M1.WAD", true}));
// clang-format on

TEST(WideName, AsciiStaysAndEveryOtherByteIsItsPcGlyph) {
  EXPECT_EQ(common::wideName("C:\\WADS\\E1M1.WAD"), L"C:\\WADS\\E1M1.WAD");
  EXPECT_EQ(common::wideName("A\xdb\x9c"), L"A\u2588\u00a3");
  EXPECT_EQ(common::wideName("\x82T\x90.WAD"), L"\u00e9T\u00c9.WAD");  // é T É
  EXPECT_EQ(common::wideName(std::string("\x7f\x80\xff", 3)), L"\u007f\u00c7\u00a0");
  EXPECT_EQ(common::wideName(""), L"");
}

// Command-line arguments reach the program as UTF-8; one that holds half of a surrogate pair
// (a name no UTF-8 text can spell) still converts, with U+FFFD in its place.
TEST(WindowsArguments, BecomeUtf8) {
  EXPECT_EQ(common::utf8Text(u""), "");
  EXPECT_EQ(common::utf8Text(u"C:\\Users\\Jos\u00e9\\\u00dcr\u00fcn.WAD"),
            "C:\\Users\\Jos\xc3\xa9\\\xc3\x9cr\xc3\xbcn.WAD");
  EXPECT_EQ(common::utf8Text(u"\U0001F600.wad"), "\xf0\x9f\x98\x80.wad");
  EXPECT_EQ(common::utf8Text(u"\u007f\u0080\u07ff\u0800\uffff"),
            "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(common::utf8Text(std::u16string_view(lone, 4)),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd");
}

}  // namespace
