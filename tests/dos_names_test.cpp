// The name rules shared by the disk and the memory file systems.

#include "common/files/dos_names.h"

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

// clang-format off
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
                      FaultCase{"\x80\xFF", std::nullopt},
                      // The limit counts the bytes of the UTF-8 name: é is two of them.
                      FaultCase{std::string(127, '\x82') + "W", std::nullopt},
                      FaultCase{std::string(128, '\x82'), Fault::BadFileName}));
// clang-format on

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

// clang-format off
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
// clang-format on

TEST(DriveMapTest, ReadsTheDriveVariablesOfTheEnvironment) {
  const std::vector<std::string> environment = {
      "HOME=/home/me",         "CENSUS_DRIVE_C=/home/me/dos", "CENSUS_DRIVE_d=games",
      "CENSUS_DRIVE_e=/lower",  // the upper-case name wins over the lower-case one
      "CENSUS_DRIVE_E=/upper",
      "CENSUS_DRIVE_F=",       // empty: not mapped
      "CENSUS_DRIVE_GH=/two",  // not one letter
      "CENSUS_DRIVE_1=/digit", "census_drive_K=/lower-name",
      "CENSUS_DRIVE_Z=/a=b",  // everything behind the first = is the folder
  };
  const DriveMap drives = DriveMap::fromEnvironment(environment);
  auto folder = [&](char letter) {
    const std::string* mapped = drives.folderOf(letter);
    return mapped ? std::optional<std::string>(*mapped) : std::nullopt;
  };
  EXPECT_EQ(folder('C'), "/home/me/dos");
  EXPECT_EQ(folder('c'), "/home/me/dos");
  EXPECT_EQ(folder('D'), "games");
  EXPECT_EQ(folder('E'), "/upper");
  EXPECT_EQ(folder('F'), std::nullopt);
  EXPECT_EQ(folder('G'), std::nullopt);
  EXPECT_EQ(folder('K'), std::nullopt);
  EXPECT_EQ(folder('Z'), "/a=b");
  EXPECT_EQ(folder('1'), std::nullopt);
}

struct MachineCase {
  std::string typed;
  DosName name;
};

class MachineNameTest : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MachineNameTest, MapsTheDriveAndTurnsTheNameIntoUtf8) {
  DriveMap drives;
  drives.map('C', "/home/me/dos");
  drives.map('D', "rel/d\xC3\xA9");  // the machine's own bytes, taken as they are
  DosName name;
  EXPECT_EQ(machineName(GetParam().typed, drives, name), std::nullopt);
  EXPECT_EQ(name, GetParam().name) << GetParam().typed;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, MachineNameTest,
    ::testing::Values(
        MachineCase{"C:\\WADS\\E1.WAD", {true, {"home", "me", "dos", "WADS"}, "E1.WAD"}},
        MachineCase{"c:/wads/e1.wad", {true, {"home", "me", "dos", "wads"}, "e1.wad"}},
        MachineCase{"C:E1.WAD", {true, {"home", "me", "dos"}, "E1.WAD"}},
        MachineCase{"C:\\", {true, {"home", "me", "dos"}, ""}},
        MachineCase{"D:\\\x82.WAD", {false, {"rel", "d\xC3\xA9"}, "\xC3\xA9.WAD"}},
        // An unmapped drive is an ordinary first component, as is a colon elsewhere.
        MachineCase{"X:\\E1.WAD", {false, {"X:"}, "E1.WAD"}},
        MachineCase{"\\C:\\E1.WAD", {true, {"C:"}, "E1.WAD"}},
        MachineCase{"1:\\E1.WAD", {false, {"1:"}, "E1.WAD"}},
        // Code page 437 bytes above 127 become UTF-8; the bytes below stay.
        MachineCase{"\x9A" "BER\\\xAB.WAD", {false, {"\xC3\x9C" "BER"}, "\xC2\xBD.WAD"}}));
// clang-format on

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
    EXPECT_EQ(FolderIndex(c.entries).match(c.wanted), c.match) << c.wanted << " (index)";
  }
}

}  // namespace
}  // namespace common
