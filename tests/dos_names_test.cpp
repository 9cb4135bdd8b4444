// The name rules shared by the disk and the memory file systems.

#include "common/dos_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace common {

// Faults print as their messages in test output.
inline void PrintTo(Fault fault, std::ostream* out) { *out << faultMessage(fault); }

namespace {

using namespace std::string_literals;

struct FaultCase {
  std::string name;
  std::optional<Fault> fault;
};

class NameFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(NameFaultTest, RefusesOnlyTheNamesNoFileSystemTakes) {
  EXPECT_EQ(nameFault(GetParam().name), GetParam().fault) << "name: " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameFaultTest,
    ::testing::Values(FaultCase{"", Fault::BadFileNameOrNumber},
                      FaultCase{"*.WAD", Fault::BadFileName},
                      FaultCase{"E1M?.WAD", Fault::BadFileName},
                      FaultCase{"A<B", Fault::BadFileName}, FaultCase{"A>B", Fault::BadFileName},
                      FaultCase{"A|B", Fault::BadFileName},
                      FaultCase{"\"QUOTED\"", Fault::BadFileName},
                      FaultCase{"A\0B"s, Fault::BadFileName},  // a NUL never reaches the system
                      FaultCase{"\0"s, Fault::BadFileName},
                      // Longer than any file system's folder or file name.
                      FaultCase{std::string(256, 'N'), Fault::BadFileName},
                      FaultCase{std::string(256, 'N') + "\\E1M1.WAD", Fault::BadFileName},
                      FaultCase{std::string(255, 'N'), std::nullopt},
                      FaultCase{std::string(255, 'N') + "/" + std::string(255, 'N'), std::nullopt},
                      // Accepted: separators, drive prefixes, blanks, bytes above 127.
                      FaultCase{"C:\\WADS\\E1M1.WAD", std::nullopt},
                      FaultCase{"../wads/dm.wad", std::nullopt},
                      FaultCase{" ", std::nullopt},
                      FaultCase{"h\xC3\xA9r\xC3\xA9tique.wad", std::nullopt},
                      FaultCase{"\x80\xFF", std::nullopt}));

struct SplitCase {
  std::string name;
  DosName split;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtBothSeparators) {
  const DosName split = splitDosName(GetParam().name);
  const DosName& expected = GetParam().split;
  EXPECT_EQ(split.fromRoot, expected.fromRoot) << GetParam().name;
  EXPECT_EQ(split.folders, expected.folders) << GetParam().name;
  EXPECT_EQ(split.leaf, expected.leaf) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, SplitTest,
    ::testing::Values(
        SplitCase{"E1M1.WAD", {false, {}, "E1M1.WAD"}},
        SplitCase{"WADS\\E1M1.WAD", {false, {"WADS"}, "E1M1.WAD"}},
        SplitCase{"wads/sub\\E1M1.WAD", {false, {"wads", "sub"}, "E1M1.WAD"}},
        SplitCase{"\\WADS\\E1M1.WAD", {true, {"WADS"}, "E1M1.WAD"}},
        SplitCase{"/E1M1.WAD", {true, {}, "E1M1.WAD"}},
        // The drive prefix is an ordinary first component, relative to the current folder.
        SplitCase{"C:\\WADS\\E1M1.WAD", {false, {"C:", "WADS"}, "E1M1.WAD"}},
        SplitCase{"C:E1M1.WAD", {false, {}, "C:E1M1.WAD"}},
        SplitCase{"WADS\\\\/E1M1.WAD", {false, {"WADS"}, "E1M1.WAD"}},
        SplitCase{"..\\.\\E1M1.WAD", {false, {"..", "."}, "E1M1.WAD"}},
        // A name that ends in a separator names a folder: no leaf.
        SplitCase{"WADS\\", {false, {"WADS"}, ""}},
        SplitCase{"\\", {true, {}, ""}},
        SplitCase{"//", {true, {}, ""}},
        SplitCase{" A B ", {false, {}, " A B "}}));

TEST(SameIgnoringCaseTest, FoldsTheAsciiLettersOnly) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"e1m1.wad", "E1M1.WAD", true},
      {"MiXeD", "mIxEd", true},
      {"", "", true},
      {"E1M1.WAD", "E1M1.WA", false},
      // The pairs that a fold by toggling bit 5 would take for letters.
      {"[", "{", false},
      {"@", "`", false},
      {"]", "}", false},
      {"^", "~", false},
      // Bytes above 127 are compared as they stand: é and É are different names.
      {"\xC3\xA9", "\xC3\x89", false},
      {"\xC3\xA9", "\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(sameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(MatchEntryTest, TakesTheExactEntryElseTheOnlyLookalike) {
  struct Case {
    std::vector<std::string> entries;
    std::string wanted;
    std::optional<std::string> match;
  };
  const std::vector<Case> cases = {
      {{"E1M1.WAD", "E1M2.WAD"}, "E1M1.WAD", "E1M1.WAD"},
      {{"E1M1.WAD", "E1M2.WAD"}, "e1m2.wad", "E1M2.WAD"},
      {{"E1M1.WAD"}, "E1M3.WAD", std::nullopt},
      {{}, "E1M1.WAD", std::nullopt},
      // An exact entry wins over lookalikes wherever it stands.
      {{"dm.wad", "DM.WAD", "Dm.wad"}, "DM.WAD", "DM.WAD"},
      {{"DM.WAD", "dm.wad"}, "dm.wad", "dm.wad"},
      // Two lookalikes and no exact entry: neither is taken.
      {{"dm.wad", "DM.WAD"}, "Dm.Wad", std::nullopt},
      {{"e1m1.wad.bak", "e1m1"}, "E1M1.WAD", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchEntry(c.wanted, c.entries), c.match) << c.wanted;
  }
}

}  // namespace
}  // namespace common
