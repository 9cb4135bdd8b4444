// The byte-wise scan of a saved wide directory listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/report_session.h"

namespace {

struct Found {
  std::string wadName;
  std::string bareName;
  bool operator==(const Found&) const = default;
};

std::vector<Found> scan(report::ListingScanner& scanner, const std::string& listing) {
  std::vector<Found> found;
  for (char c : listing)
    if (auto listed = scanner.feed(static_cast<std::uint8_t>(c)))
      found.push_back({listed->wadName, listed->bareName});
  return found;
}

std::vector<Found> scan(const std::string& listing) {
  report::ListingScanner scanner;
  scanner.startListing();
  return scan(scanner, listing);
}

struct ListingCase {
  const char* what;
  std::string listing;
  std::vector<Found> found;
};

class ListingScan : public testing::TestWithParam<ListingCase> {};

TEST_P(ListingScan, FindsTheListedWads) {
  EXPECT_EQ(scan(GetParam().listing), GetParam().found) << GetParam().what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Listings, ListingScan,
    testing::Values(
        ListingCase{"heading and two names",
                    "Directory of C:\\WADS\r\nE1.WAD E2.WAD\r\n",
                    {{"C:\\WADS\\E1.WAD", "E1.WAD"}, {"C:\\WADS\\E2.WAD", "E2.WAD"}}},
        ListingCase{"a DOS wide listing",
                    " Volume in drive C is GAMES\r\n"
                    " Volume Serial Number is 1A2B-3C4D\r\n"
                    " Directory of C:\\GAMES\\WADS\r\n"
                    "\r\n"
                    "[.]            [..]           E1.WAD         DIR.TXT        MAPS.WAD\r\n"
                    "        5 file(s)     123456 bytes\r\n",
                    {{"C:\\GAMES\\WADS\\E1.WAD", "E1.WAD"},
                     {"C:\\GAMES\\WADS\\MAPS.WAD", "MAPS.WAD"}}},
        ListingCase{"no heading line", "E1.WAD\tE2.WAD\nE3.WAD\r\n",
                    {{"E1.WAD", "E1.WAD"}, {"E2.WAD", "E2.WAD"}, {"E3.WAD", "E3.WAD"}}},
        ListingCase{"heading in lower case", "directory of D:\\X\r\nA.WAD ",
                    {{"D:\\X\\A.WAD", "A.WAD"}}},
        ListingCase{"a root directory gives two backslashes", "Directory of C:\\\r\nA.WAD\r\n",
                    {{"C:\\\\A.WAD", "A.WAD"}}},
        ListingCase{"a name at the very end is not taken", "A.WAD B.WAD", {{"A.WAD", "A.WAD"}}},
        // Today's listings keep the letter case; the names are taken as written.
        ListingCase{"names in any letter case", "e1.wad E1.Wad\tE2.WAD\re3.wAd\nE4.WAd ",
                    {{"e1.wad", "e1.wad"}, {"E1.Wad", "E1.Wad"}, {"E2.WAD", "E2.WAD"},
                     {"e3.wAd", "e3.wAd"}, {"E4.WAd", "E4.WAd"}}},
        // Only a separator ends a name in another letter case than DOS's, so a longer name
        // that holds ".wad" is not cut; a name in DOS's upper case ends at any byte, as before.
        ListingCase{"a lower-case name needs a separator behind it",
                    "mymap.wad.bak e1.wadx [old.wad] map.wad.zip MYMAP.WAD.BAK\r\n",
                    {{"MYMAP.WAD", "MYMAP.WAD"}}},
        ListingCase{"a lower-case name at the very end is not taken", "a.wad b.Wad",
                    {{"a.wad", "a.wad"}}},
        ListingCase{"a lower-case path stays a path",
                    "Directory of C:\\maps.wad\r\nOne.wad\r\n"
                    "Directory of C:\\old.wad set\nTwo.wad\n",
                    {{"C:\\maps.wad\\One.wad", "One.wad"},
                     {"C:\\old.wad set\\Two.wad", "Two.wad"}}},
        // A blank ends a name, so a name holding one is found as the part behind it.
        ListingCase{"a name holding a blank", "my map.wad\r\n", {{"map.wad", "map.wad"}}},
        ListingCase{"a lower-case name that starts like a heading",
                    "directory_maps.wad\ne1.wad\r\n",
                    {{"directory_maps.wad", "directory_maps.wad"}, {"e1.wad", "e1.wad"}}},
        ListingCase{"a bracketed name keeps its opening bracket", "[OLD.WAD]  NEW.WAD\r\n",
                    {{"[OLD.WAD", "[OLD.WAD"}, {"NEW.WAD", "NEW.WAD"}}},
        ListingCase{"the byte behind a name is passed over", "E1.WADX E2.WAD.\r\n",
                    {{"E1.WAD", "E1.WAD"}, {"E2.WAD", "E2.WAD"}}},
        ListingCase{"a later heading replaces the path",
                    "Directory of C:\\A\r\nX.WAD\r\nDirectory of C:\\B\r\nY.WAD\r\n",
                    {{"C:\\A\\X.WAD", "X.WAD"}, {"C:\\B\\Y.WAD", "Y.WAD"}}},
        ListingCase{"nothing to find", "README.TXT\r\nDIR.TXT\r\n", {}},
        // Line ends as copies of DOS listings have them: LF only, CR only.
        ListingCase{"LF only", " Directory of C:\\WADS\nSETUP.EXE\nE1.WAD E2.WAD\n",
                    {{"C:\\WADS\\E1.WAD", "E1.WAD"}, {"C:\\WADS\\E2.WAD", "E2.WAD"}}},
        ListingCase{"CR only", " Directory of C:\\WADS\rE1.WAD\rE2.WAD\r",
                    {{"C:\\WADS\\E1.WAD", "E1.WAD"}, {"C:\\WADS\\E2.WAD", "E2.WAD"}}},
        // The path is everything behind the second blank: blanks inside it stay, those
        // at its end go.
        ListingCase{"a path with blanks", " Directory of C:\\MY WADS  \r\nE1.WAD\r\n",
                    {{"C:\\MY WADS\\E1.WAD", "E1.WAD"}}},
        ListingCase{"a path that looks like a name", "Directory of C:\\OLD.WAD SET\nE1.WAD\n",
                    {{"C:\\OLD.WAD SET\\E1.WAD", "E1.WAD"}}},
        // A heading with no path gives no prefix: the names are in the current folder.
        ListingCase{"a heading with nothing behind it", " Directory of \r\nE1.WAD\r\n",
                    {{"E1.WAD", "E1.WAD"}}},
        ListingCase{"a heading of blanks only", " Directory of    \nE1.WAD\n",
                    {{"E1.WAD", "E1.WAD"}}},
        ListingCase{"a heading that ends before its second blank", "Directory of\nE1.WAD\n",
                    {{"E1.WAD", "E1.WAD"}}},
        ListingCase{"no path clears the one before",
                    "Directory of C:\\A\r\nX.WAD\r\nDirectory of \r\nY.WAD\r\n",
                    {{"C:\\A\\X.WAD", "X.WAD"}, {"Y.WAD", "Y.WAD"}}},
        // A volume label DIRECTORY is a heading without a path that ends with its line.
        ListingCase{"a volume called DIRECTORY",
                    " Volume in drive C is DIRECTORY\r\n Directory of C:\\WADS\r\nE1.WAD\r\n",
                    {{"C:\\WADS\\E1.WAD", "E1.WAD"}}},
        // A name whose first nine letters spell DIRECTORY opens a heading; the line end
        // behind it still finds the name, as a blank behind it would, and ends the heading.
        ListingCase{"a name that starts like a heading, at a line end",
                    "DIRECTORY_MAPS.WAD\nE1.WAD\r\nDIRECTORY2.WAD\r\nE2.WAD\n",
                    {{"DIRECTORY_MAPS.WAD", "DIRECTORY_MAPS.WAD"},
                     {"E1.WAD", "E1.WAD"},
                     {"DIRECTORY2.WAD", "DIRECTORY2.WAD"},
                     {"E2.WAD", "E2.WAD"}}},
        ListingCase{"several headings, LF only",
                    "Directory of C:\\A\nX.WAD\n\nDirectory of D:\\\nY.WAD Z.WAD\n",
                    {{"C:\\A\\X.WAD", "X.WAD"}, {"D:\\\\Y.WAD", "Y.WAD"}, {"D:\\\\Z.WAD", "Z.WAD"}}},
        ListingCase{"bytes of any value", std::string("\0\xff\x1a" "A.WAD\0", 10),
                    {{std::string("\0\xff\x1a" "A.WAD", 8), std::string("\0\xff\x1a" "A.WAD", 8)}}}));
// clang-format on

TEST(ListingScanner, AHeadingWithoutItsLineEndGivesNoPath) {
  report::ListingScanner scanner;
  scanner.startListing();
  scan(scanner, "Directory of C:\\WADS");
  EXPECT_TRUE(scanner.inHeading());
  EXPECT_EQ(scanner.pathPrefix(), "");
  scan(scanner, "\r");
  EXPECT_EQ(scanner.pathPrefix(), "C:\\WADS\\");
  EXPECT_FALSE(scanner.inHeading());
}

TEST(ListingScanner, ANewListingStartsAfresh) {
  report::ListingScanner scanner;
  scanner.startListing();
  // The first listing ends inside a name and below a heading.
  scan(scanner, "Directory of C:\\OLD\r\nUNFINI");
  scanner.startListing();
  EXPECT_EQ(scan(scanner, "SHED.WAD "), (std::vector<Found>{{"SHED.WAD", "SHED.WAD"}}));
}

// A run of bytes with no separator is held only up to kTokenLimit bytes, whatever its length;
// its end is still read, so a name that long is found, marked as one that no file system
// takes, and the scan goes on as before behind it.
TEST(ListingScanner, ARunPastTheLimitIsHeldCutAndMarked) {
  using report::kTokenLimit;
  struct Case {
    std::size_t length;  // of the name, ".WAD" included
    bool tooLong;
  };
  const Case cases[] = {{kTokenLimit - 1, false}, {kTokenLimit, false},    {kTokenLimit + 1, true},
                        {kTokenLimit + 3, true},  {kTokenLimit + 4, true}, {kTokenLimit + 5, true},
                        {3 * kTokenLimit, true}};
  for (const Case& c : cases) {
    report::ListingScanner scanner;
    scanner.startListing();
    std::vector<report::ListedName> found;
    const std::string listing = std::string(c.length - 4, '\0') + ".WAD E1.WAD\r\n";
    for (char byte : listing) {
      if (auto listed = scanner.feed(static_cast<std::uint8_t>(byte))) found.push_back(*listed);
      ASSERT_LE(scanner.token().size(), kTokenLimit);
    }
    ASSERT_EQ(found.size(), 2u) << c.length;
    EXPECT_EQ(found[0].tooLong, c.tooLong) << c.length;
    EXPECT_EQ(found[0].bareName.size(), std::min(c.length, kTokenLimit)) << c.length;
    EXPECT_EQ(found[0].wadName, found[0].bareName);
    EXPECT_EQ(found[1].wadName, "E1.WAD");
    EXPECT_FALSE(found[1].tooLong) << c.length;
  }
}

TEST(ListingScanner, AHeadingPathPastTheLimitMarksTheNamesBelowIt) {
  report::ListingScanner scanner;
  scanner.startListing();
  std::vector<report::ListedName> found;
  const std::string listing = "Directory of C:\\" + std::string(report::kTokenLimit, 'P') +
                              "\r\nE1.WAD\r\nDirectory of C:\\WADS\r\nE2.WAD\r\n";
  for (char byte : listing)
    if (auto listed = scanner.feed(static_cast<std::uint8_t>(byte))) found.push_back(*listed);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0].tooLong);
  EXPECT_EQ(found[0].bareName, "E1.WAD");
  EXPECT_EQ(found[0].wadName.size(), report::kTokenLimit + 1 + 6);
  EXPECT_FALSE(found[1].tooLong);
  EXPECT_EQ(found[1].wadName, "C:\\WADS\\E2.WAD");
}

}  // namespace
