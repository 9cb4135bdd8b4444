// Whole runs of the report program through the test front end: scripted answers in, the
// screen transcript, the tones and the report bytes out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/file_system.h"
#include "common/program/program.h"
#include "core/things.h"
#include "platform/platform.h"
#include "report/censara.h"
#include "report/report_session.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/golden.h"
#include "tests/support/wad_builder.h"

namespace {

using testsupport::Bytes;

using testsupport::readFile;

std::string goldenPath(const std::string& name) {
  return testsupport::goldenPath("censara/" + name);
}

void expectGolden(const std::string& name, const std::string& actual) {
  testsupport::expectGolden("censara/" + name, actual);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

Bytes realWad(const std::string& name) {
  const std::string bytes = readFile(std::string(CENSUS_WADS_DIR) + "/" + name);
  return Bytes(bytes.begin(), bytes.end());
}

struct Tone {
  int hz;
  long ticks;
  std::string after;  // the last line of the transcript before the tone started
  bool operator==(const Tone&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tone& tone) {
  return out << tone.hz << " Hz " << tone.ticks << " ticks after \"" << tone.after << "\"";
}

struct Outcome {
  int status = -1;
  std::string transcript;
  std::vector<Tone> tones;
};

Outcome runCensara(common::MemoryFileSystem& fileSystem, std::vector<std::string> answers) {
  common::FakeDevice device = common::FakeDevice::withLines(std::move(answers));
  Outcome run;
  run.status = common::runOnDevice(report::kCensara, device, fileSystem, report::runCensara);
  run.transcript = device.transcript();
  for (const common::SoundEvent& sound : device.sounds()) {
    if (sound.kind != common::SoundEvent::Kind::Tone) continue;
    std::string before = run.transcript.substr(0, sound.transcriptOffset);
    while (!before.empty() && before.back() == '\n') before.pop_back();
    const std::size_t lineStart = before.find_last_of("\n\f");
    const long ticks = std::lround(static_cast<double>(sound.duration.count()) /
                                   static_cast<double>(common::kTick.count()));
    run.tones.push_back(
        {sound.hz, ticks, lineStart == std::string::npos ? before : before.substr(lineStart + 1)});
  }
  return run;
}

// The report of a whole run on the example map matches the stored example run byte for byte.
TEST(CensaraRun, ExampleRunOnE3M8) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  const Outcome run = runCensara(fileSystem, lines(readFile(goldenPath("censara-answers.txt"))));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.tones.empty());
  expectGolden("censara-screen.txt", run.transcript);
  expectGolden("censara-REPORT.TXT", fileSystem.text("REPORT.TXT"));
}

// The worked examples of the report layout and of the screen summary, through the program.
TEST(CensaraRun, WorkedExampleOfTheFirstThingsLump) {
  using testsupport::thing;
  std::vector<Bytes> things;
  auto add = [&](std::uint16_t type, int count) {
    for (int i = 0; i < count; ++i) things.push_back(thing(type, 7));
  };
  add(1, 1), add(2, 1), add(3, 1), add(4, 1), add(11, 8);
  add(66, 12), add(5, 3), add(68, 7), add(45, 2), add(15, 1);
  add(2001, 1), add(10, 9), add(18, 4);
  add(81, 6), add(82, 2), add(32, 1), add(85, 1), add(31, 1), add(35, 1), add(80, 1), add(79, 1);
  things.push_back(thing(66, 1));   // group 1 only: not selected
  things.push_back(thing(66, 16));  // multiplayer only: left out
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile(
      "MYMAPS.WAD",
      testsupport::WadBuilder().marker("E1M1").lump("THINGS", testsupport::join(things)).bytes());
  const Outcome run = runCensara(fileSystem, {"REPORT.TXT", "N", "mymaps.wad", "2", "N", "N"});
  EXPECT_EQ(run.status, 0);

  expectGolden("worked-example-REPORT.TXT", fileSystem.text("REPORT.TXT"));

  const std::string expectedScreen =
      "MYMAPS.WAD contains 714 bytes.\n"  // 67 records, header and two entries
      "E1M1    \n"
      "\n\n\n\n"
      "E1M1   MAP 0   SKILL:  bringest them oneth\n"
      "\n"
      "STARTS\n"
      " COOP STARTS: 1:  1  2:  1  3:  1  4:  1  DEATHMATCH STARTS  8 \n"
      "\n"
      "MONSTERS\n"
      " GAR GRL GOL GLL GGH GGL UW  UWG SCL OPH DIS IL  WER MAU DSP\n"
      " 12  3   7   2   0   0   0   0   0   0   1   0   0   0   0\n"
      "\n"
      "AMMO\n"
      " GAU ECB DCL PXR HLS FMC WCR ECA COB FLB LRS MSP CGE ECQ EOB IOB GRS PMS BGH\n"
      " 0   1   0   0   0   0   9   4   0   0   0   0   0   0   0   0   0   0   0\n"
      "\n"
      "OTHER\n"
      " CRV QFL SSH ENS RIN SSP MUR MAP TOR MOV TIB WOW TOM FB  CAO SPO SSS\n"
      " 6   2   1   1   0   0   1   1   0   0   0   0   0   0   0   0   0\n"
      "THINGS  \n"
      "\f";
  const std::size_t start = run.transcript.find("MYMAPS.WAD contains");
  ASSERT_NE(start, std::string::npos) << run.transcript;
  testsupport::expectSameText(expectedScreen, run.transcript.substr(start, expectedScreen.size()));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::string endOf(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// Every refused answer: its message line (or none) and its tone, then the same question again.
struct RefusalCase {
  const char* what;
  std::vector<std::string> answers;
  std::vector<Tone> tones;
  std::string shown;  // a piece of the transcript the refusal leaves
};

class CensaraRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CensaraRefusal, ToldAndAskedAgain) {
  const RefusalCase& c = GetParam();
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  const Outcome run = runCensara(fileSystem, c.answers);
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(run.tones, c.tones) << run.transcript;
  EXPECT_NE(run.transcript.find(c.shown), std::string::npos) << run.transcript;
  // A QUIT or a No ends the run at once: nothing follows the answer's own line.
  EXPECT_EQ(endOf(run.transcript, c.answers.back().size() + 1), c.answers.back() + "\n");
}

constexpr const char* kReportPrompt = "FILE NAME OF TEXT FILE TO BE GENERATED (.TXT): ? ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, CensaraRefusal,
    testing::Values(
        RefusalCase{"empty report name",
                    {"", "QUIT"},
                    {{100, 10, "OOPS! A FILE NAME THEN ENTER."}},
                    std::string(kReportPrompt) + "\nOOPS! A FILE NAME THEN ENTER.\n"
                        "Heretic version of CENSARA\n\n\n\n\n" + kReportPrompt + "QUIT\n"},
        RefusalCase{"a WAD as the report, shown in the title block again",
                    {"e1.wad", "quit"},
                    {{100, 10, "OOPS! TEXT FILE. NOT WAD FILE!!! TRY AGAIN"}},
                    "OOPS! TEXT FILE. NOT WAD FILE!!! TRY AGAIN\n"
                    "Heretic version of CENSARA\n\ne1.wad\n\n\n"},
        RefusalCase{"SYS", {"config.sys", "QUIT"},
                    {{100, 10, "OOPS! TEXT FILE. NOT SYS FILE!!! TRY AGAIN"}}, "config.sys\n"},
        RefusalCase{"COM", {"x.com", "QUIT"},
                    {{100, 10, "OOPS! TEXT FILE. NOT COM FILE!!! TRY AGAIN"}}, "x.com\n"},
        RefusalCase{"EXE", {"run.exe", "QUIT"},
                    {{100, 10, "OOPS! TEXT FILE. NOT EXE FILE!!! TRY AGAIN"}}, "run.exe\n"},
        RefusalCase{"any name ending in BAT, no dot needed", {"combat", "report", "QUIT"},
                    {{100, 10, "OOPS! TEXT FILE. NOT BAT FILE!!! TRY AGAIN"}},
                    "DO YOU WISH TO USE A DIRECTORY FILE (Y/N)? QUIT\n"},
        RefusalCase{"mode question: the tone alone", {"R.TXT", "maybe", "QUIT"},
                    {{100, 10, "DO YOU WISH TO USE A DIRECTORY FILE (Y/N)? maybe"}},
                    "(Y/N)? maybe\nDO YOU WISH TO USE A DIRECTORY FILE (Y/N)? QUIT\n"},
        RefusalCase{"WAD names that do not end in .WAD",
                    {"R.TXT", "N", "E1.WADX", "C:\\GAMES\\", "", "quit"},
                    {{100, 20, "A WAD (.WAD) FILE"},
                     {100, 20, "A WAD (.WAD) FILE"},
                     {100, 20, "A WAD (.WAD) FILE"}},
                    "File to be examined (.WAD): ? E1.WADX\nA WAD (.WAD) FILE\n\n"
                    "File to be examined (.WAD): ? C:\\GAMES\\\n"},
        RefusalCase{"skill answers outside 1 to 7; a word is read again first",
                    {"R.TXT", "N", "E3M8.WAD", "0", "8", "", "abc", "7", "QUIT"},
                    {{100, 20, "THAT IS NOT 1 TO 7"},
                     {100, 20, "THAT IS NOT 1 TO 7"},
                     {100, 20, "THAT IS NOT 1 TO 7"}},
                    "ENTER A NUMBER (1 to 7)? abc\n\nRedo from start\nENTER A NUMBER (1 to 7)? 7\n"},
        RefusalCase{"multiplayer question: the tone alone", {"R.TXT", "N", "E3M8.WAD", "7", "YE", "Y.", "QUIT"},
                    {{100, 10, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? YE"},
                     {100, 10, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? Y."}},
                    "(Y/N)? Y.\nDO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? QUIT\n"},
        RefusalCase{"final question: the screen is cleared again",
                    {"R.TXT", "N", "E3M8.WAD", "2", "n", "maybe", "no"},
                    {{100, 10, "DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? maybe"}},
                    "\f\n\n\nDO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? maybe\n"
                    "\f\n\n\nDO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? no\n"},
        RefusalCase{"listing names",
                    {"R.TXT", "Y", "", "list.bat", "dir.wad", "x.sys", "x.com", "x.exe", "NOLIST.TXT", "quit"},
                    {{100, 10, "OOPS! A FILE NAME THEN ENTER."},
                     {100, 10, "OOPS! DIRECTORY FILE. NOT BAT FILE!!! TRY AGAIN"},
                     {100, 10, "OOPS! DIRECTORY FILE. NOT WAD FILE!!! TRY AGAIN"},
                     {100, 10, "OOPS! DIRECTORY FILE. NOT SYS FILE!!! TRY AGAIN"},
                     {100, 10, "OOPS! DIRECTORY FILE. NOT COM FILE!!! TRY AGAIN"},
                     {100, 10, "OOPS! DIRECTORY FILE. NOT EXE FILE!!! TRY AGAIN"}},
                    "NAME OF DIR /W > *.* FILE? NOLIST.TXT\nWRONG FILE NAME -- TRY AGAIN\n\n"
                    "NAME OF DIR /W > *.* FILE? quit\n"},
        RefusalCase{"a missing WAD leads back to the title with both names",
                    {"R.TXT", "N", "NOPE.WAD", "7", "N", "", "QUIT"},
                    {{100, 10, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? N"}},
                    "(Y/N)? N\nMISSPELLED OR MISSING FILE\nPRESS <enter> TO REDO FROM THE BEGINNING? \n"
                    "\fHeretic version of CENSARA\n\nR.TXT\nNOPE.WAD\n\n"}));
// clang-format on

// The size line names the WAD by the part of the answer behind its last backslash, upper-cased;
// only the backslash separates there, so a slash keeps the whole answer in the line.
struct WadAnswerCase {
  const char* answer;
  const char* sizeLine;
};

class CensaraWadAnswer : public testing::TestWithParam<WadAnswerCase> {};

TEST_P(CensaraWadAnswer, SizeLineNamesTheBareWad) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("C:/GAMES/E1.WAD", realWad("E3M8.WAD"));
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", GetParam().answer, "2", "N", "N"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(
      run.transcript.find(std::string("\n") + GetParam().sizeLine + " contains 5867 bytes.\n"),
      std::string::npos)
      << run.transcript;
  EXPECT_NE(
      fileSystem.text("R.TXT").find(std::string("\r\n") + GetParam().sizeLine + "\r\n E3M8\r\n"),
      std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, CensaraWadAnswer,
                         testing::Values(WadAnswerCase{"C:\\GAMES\\E1.WAD", "E1.WAD"},
                                         WadAnswerCase{"c:\\games\\e1.wad", "E1.WAD"},
                                         WadAnswerCase{"C:/GAMES/E1.WAD", "C:/GAMES/E1.WAD"},
                                         WadAnswerCase{"c:\\games/e1.wad", "GAMES/E1.WAD"},
                                         WadAnswerCase{"C:\\\\GAMES\\\\E1.WAD", "E1.WAD"}));
// clang-format on

TEST(CensaraRun, AMissingWadLeavesNoFileAndNoReport) {
  common::MemoryFileSystem fileSystem;
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", "NOPE.WAD", "7", "N", "", "QUIT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("MISSPELLED OR MISSING FILE\n"), std::string::npos);
  EXPECT_TRUE(fileSystem.filePaths().empty());
}

// SAME reuses the names of the previous pass; a restart asks every choice again and the
// report grows behind what it held before.
TEST(CensaraRun, SameAndRestarts) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  fileSystem.addFile("REPORT.TXT", std::string_view("OLD REPORT\r\n"));
  const Outcome run = runCensara(fileSystem, {"REPORT.TXT", "N", "E3M8.WAD", "2", "N", "Y", "same",
                                              "N", "same", "3", "Y", "yes", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.tones.empty());
  // The title block of a restart shows the names of the pass before.
  EXPECT_EQ(occurrences(run.transcript, "\fHeretic version of CENSARA\n\nREPORT.TXT\nE3M8.WAD\n\n" +
                                            std::string(kReportPrompt)),
            2u);
  EXPECT_EQ(occurrences(run.transcript, "Skill level(s) to examine\n"), 2u);
  EXPECT_EQ(occurrences(run.transcript, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)?"), 2u);
  EXPECT_EQ(occurrences(run.transcript, "MULTIPLAYER ITEMS BEING PROCESSED\n"), 1u);
  EXPECT_EQ(endOf(run.transcript, 7), "? quit\n");

  const std::string report = fileSystem.text("REPORT.TXT");
  EXPECT_TRUE(
      report.starts_with("OLD REPORT\r\n\r\n\r\n\r\n\r\n\r\nE3M8.WAD\r\n E3M8\r\nSKILL:  b"));
  // Each WAD starts with the first-map lead-in again.
  EXPECT_NE(report.find("BYTES\r\n\r\n\r\n\r\n\r\n\r\n* E3M8.WAD\r\n E3M8\r\nSKILL: thou art"),
            std::string::npos);
  EXPECT_EQ(occurrences(report, "REJECT HAS   13     BYTES\r\n"), 2u);
  expectGolden("same-REPORT.TXT", report);
}

// The report of a run whose report name changed at a restart, with a WAD whose first
// reported lump is a LINEDEFS lump, starts at the end of the new file.
TEST(CensaraRun, EveryOutputStartsAtTheEndOfTheReport) {
  using testsupport::linedef;
  using testsupport::sector;
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  fileSystem.addFile("LINES.WAD",
                     testsupport::WadBuilder()
                         .marker("MAP01")
                         .lump("LINEDEFS", testsupport::join({linedef(11), linedef(256 + 52),
                                                              linedef(141), linedef(97)}))
                         .lump("SECTORS", testsupport::join({sector(9), sector(40), sector(16)}))
                         .bytes());
  fileSystem.addFile("B.TXT", std::string_view("B"));
  const Outcome run = runCensara(fileSystem, {"A.TXT", "N", "E3M8.WAD", "7", "N", "Y", "B.TXT", "N",
                                              "LINES.WAD", "1", "N", "N"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(fileSystem.text("B.TXT"),
            "BEXITS :  2       SECRET EXITS :  0       CRUSHERS :  1       TELEPORTERS :  1  \r\n"
            "MOVERS :  1           LEVEL SECRETS :  1        DAMAGE AREAS :  1  \r\n");
  EXPECT_NE(run.transcript.find("LINES.WAD contains "), std::string::npos);
  // Nothing of the second WAD went to the first report.
  EXPECT_EQ(occurrences(fileSystem.text("A.TXT"), "TELEPORTERS"), 1u);
}

// Directory entries as they stand: names shown after their handlers with NUL bytes as blank
// cells, a name that begins with NUL not shown, entries past the end of the file not shown.
TEST(CensaraRun, EntriesOfAnOddWad) {
  using testsupport::thing;
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("ODD.WAD", testsupport::WadBuilder()
                                    .identification("JUNK")
                                    .lump("THINGS2", thing(66, 0))
                                    .lump(std::string_view("\0HIDDEN", 7), thing(66, 0))
                                    .marker("AB")
                                    .lump("REJECT", Bytes(7, 0))
                                    .lumpCount(6)
                                    .bytes());
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", "ODD.WAD", "7", "N", "N"});
  EXPECT_EQ(run.status, 0);
  // THINGS2 is a THINGS lump; before any marker its map heading is empty.
  const std::string report = fileSystem.text("R.TXT");
  EXPECT_TRUE(report.starts_with("\r\n\r\n\r\n\r\n\r\nODD.WAD\r\n\r\nSKILL:  t"));
  EXPECT_EQ(occurrences(report, "\r\n 1   0   0 "), 3u);  // one GAR in every group
  EXPECT_EQ(endOf(report, 27), "REJECT HAS   7      BYTES\r\n");
  EXPECT_NE(run.transcript.find("E0M0   MAP 0   SKILL:  thou needeth"), std::string::npos);
  const std::string shown = run.transcript.substr(run.transcript.rfind(" 0   0   0\n"));
  EXPECT_EQ(shown,
            " 0   0   0\nTHINGS2 \nAB      \nREJECT  \n\f\n\n\n"
            "DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? N\n");
}

// Two maps in one WAD: only the first THINGS lump gets the lead-in; each map its heading.
TEST(CensaraRun, TwoMapsInOneWad) {
  using testsupport::thing;
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("TWO.WAD", testsupport::WadBuilder()
                                    .marker("E2M5")
                                    .lump("THINGS", thing(66, 7))
                                    .lump("REJECT", Bytes(3, 0))
                                    .marker("MAP07")
                                    .lump("THINGS", thing(5, 7))
                                    .lump("REJECT", Bytes(4, 0))
                                    .bytes());
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", "TWO.WAD", "2", "N", "N"});
  EXPECT_EQ(run.status, 0);
  const std::string report = fileSystem.text("R.TXT");
  EXPECT_TRUE(report.starts_with("\r\n\r\n\r\n\r\n\r\nTWO.WAD\r\n E2M5\r\n")) << report;
  // The episode fields stay when a MAPxx marker follows, so both forms are written.
  EXPECT_NE(report.find("REJECT HAS   3      BYTES\r\n\r\n\r\nTWO.WAD\r\n E2M5 MAP07\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(run.transcript.find("E2M5   MAP 0   SKILL:  bringest"), std::string::npos);
  EXPECT_NE(run.transcript.find("E2M5   MAP 7   SKILL:  bringest"), std::string::npos);
}

// Counts of four and five digits: the report marks or cuts them, the screen shows the last
// four characters of each value.
TEST(CensaraRun, LargeCounts) {
  using testsupport::thing;
  std::vector<Bytes> things(12345, thing(66, 7));
  things.insert(things.end(), 1234, thing(1, 7));
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile(
      "BIG.WAD",
      testsupport::WadBuilder().marker("E1M1").lump("THINGS", testsupport::join(things)).bytes());
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", "BIG.WAD", "2", "N", "N"});
  EXPECT_EQ(run.status, 0);
  const std::string report = fileSystem.text("R.TXT");
  EXPECT_NE(report.find(" COOP STARTS: 1:  123 2:  0   3: "), std::string::npos);
  EXPECT_NE(report.find("\r\n +++ 0   0   "), std::string::npos);
  EXPECT_NE(run.transcript.find(" COOP STARTS: 1:  1234  2:  0  3: "), std::string::npos);
  EXPECT_NE(run.transcript.find("MAU DSP\n2345 0   0   "), std::string::npos);
}

TEST(CensaraRun, AReportInAMissingFolderEndsInTheFailureReport) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  const Outcome run =
      runCensara(fileSystem, {"NOFOLDER\\REPORT.TXT", "N", "E3M8.WAD", "7", "N", "N"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      run.transcript.ends_with("E3M8.WAD contains 5867 bytes.\nE3M8    \n\n"
                               "Path not found in module CENSARA  at address 0A01:0002\n\n"
                               "Hit any key to return to system\n"))
      << run.transcript;
  EXPECT_FALSE(fileSystem.exists("NOFOLDER"));
}

TEST(CensaraRun, AFullDiskEndsInTheFailureReport) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  fileSystem.limitWrites(100);
  const Outcome run = runCensara(fileSystem, {"R.TXT", "N", "E3M8.WAD", "7", "N", "N"});
  EXPECT_EQ(run.status, 1);
  // The map's lumps are written together once it is done, behind its last entry.
  EXPECT_NE(run.transcript.find("BLOCKMAP\n\nDisk full in module CENSARA  at address 0A04:0002\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(fileSystem.text("R.TXT"), "");
}

TEST(CensaraRun, SameBeforeAnyReportNameIsAnEmptyName) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  const Outcome run = runCensara(fileSystem, {"SAME", "N", "E3M8.WAD", "1", "N", "N"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.transcript.find("\nBad file name or number in module CENSARA  at address "),
            std::string::npos)
      << run.transcript;
}

// The report is never written into the WAD that is being read, whatever name leads to it.
TEST(CensaraRun, AReportThatIsTheWadIsRefused) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("censara_link_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(CENSUS_WADS_DIR) / "E3M8.WAD", folder / "E3M8.WAD");
  const fs::path report = folder / "REPORT.TXT";
#ifdef _WIN32
  fs::create_hard_link(folder / "E3M8.WAD", report);  // links to files need more rights there
#else
  fs::create_symlink("E3M8.WAD", report);
#endif
  const std::string before = readFile((folder / "E3M8.WAD").string());

  std::unique_ptr<common::FileSystem> disk = platform::makeDiskFileSystem();
  common::FakeDevice device = common::FakeDevice::withLines(
      {report.string(), "N", (folder / "E3M8.WAD").string(), "7", "N", "N"});
  const int status = common::runOnDevice(report::kCensara, device, *disk, report::runCensara);
  EXPECT_EQ(status, 1);
  EXPECT_NE(device.transcript().find(
                "\nPath/File access error in module CENSARA  at address 0A01:0002\n"),
            std::string::npos)
      << device.transcript();
  EXPECT_EQ(readFile((folder / "E3M8.WAD").string()), before);
  fs::remove_all(folder);
}

// Real maps with several skill and multiplayer choices, each against its stored run.
struct RealMapCase {
  const char* wad;
  const char* skill;
  const char* multiplayer;
  const char* golden;
};

class CensaraRealMap : public testing::TestWithParam<RealMapCase> {};

TEST_P(CensaraRealMap, MatchesTheStoredRun) {
  const RealMapCase& c = GetParam();
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile(c.wad, realWad(c.wad));
  const Outcome run =
      runCensara(fileSystem, {"REPORT.TXT", "N", c.wad, c.skill, c.multiplayer, "N"});
  EXPECT_EQ(run.status, 0);
  expectGolden(std::string(c.golden) + "-screen.txt", run.transcript);
  expectGolden(std::string(c.golden) + "-REPORT.TXT", fileSystem.text("REPORT.TXT"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Maps, CensaraRealMap,
                         testing::Values(RealMapCase{"E1M1.WAD", "1", "N", "e1m1-skill1"},
                                         RealMapCase{"E4M2.WAD", "6", "Y", "e4m2-skill6-multi"},
                                         RealMapCase{"DM3.WAD", "5", "N", "dm3-skill5"},
                                         RealMapCase{"E1M9.WAD", "7", "YES", "e1m9-skill7-multi"},
                                         RealMapCase{"PH.WAD", "4", "no", "ph-skill4"}));
// clang-format on

// Batch mode with a saved DOS wide listing: the heading's path, names between blanks, tabs
// and CR LF, a bracketed name, a lower-case name (examined under the name as written), and
// listed WADs that are missing.
TEST(CensaraBatch, ADosListing) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("C:/WADS/E3M8.WAD", realWad("E3M8.WAD"));
  fileSystem.addFile("C:/WADS/DM3.WAD", realWad("DM3.WAD"));
  fileSystem.addFile("C:/WADS/e1m1.wad", realWad("E1M1.WAD"));
  fileSystem.addFile(
      "DIR.TXT",
      std::string_view("\r\n"
                       " Volume in drive C is HERETIC\r\n"
                       " Volume Serial Number is 1A2B-3C4D\r\n"
                       " Directory of C:\\WADS\r\n"
                       "\r\n"
                       "[.]            [..]           [OLD.WAD]      E3M8.WAD\tREADME.TXT\r\n"
                       "e1m1.wad       MISSING.WAD    DM3.WAD\r\n"
                       "        7 file(s)      27428 bytes\r\n"));
  const Outcome run = runCensara(fileSystem, {"REPORT.TXT", "Y", "DIR.TXT", "4", "Y", "N"});
  EXPECT_EQ(run.status, 0);
  // The bracketed name is tried with its opening bracket; both missing names are skipped.
  const std::vector<Tone> tones = {
      {200, 10, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? Y"},
      {200, 10, "C:\\WADS\\MISSING.WAD"},
  };
  EXPECT_EQ(run.tones, tones);
  EXPECT_EQ(occurrences(run.transcript, "Skill level(s) to examine\n"), 1u);
  EXPECT_EQ(occurrences(run.transcript, "MISSING FILE\n**LOADING NEXT FILE**\n"), 2u);
  EXPECT_NE(run.transcript.find("(Y/N)? Y\nMISSING FILE\n**LOADING NEXT FILE**\n"
                                "C:\\WADS\\E3M8.WAD\nE3M8.WAD contains 5867 bytes.\n"),
            std::string::npos);
  EXPECT_NE(run.transcript.find("\nC:\\WADS\\e1m1.wad\ne1m1.wad contains 451624 bytes.\n"),
            std::string::npos);
  EXPECT_FALSE(fileSystem.exists("C:/WADS/[OLD.WAD"));
  EXPECT_FALSE(fileSystem.exists("C:/WADS/MISSING.WAD"));
  // The listing ends at the final question, with no WAD name left over.
  EXPECT_TRUE(run.transcript.ends_with("\f\n\n\nDO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? N\n"));

  const std::string report = fileSystem.text("REPORT.TXT");
  EXPECT_EQ(occurrences(report, "\r\n* E3M8.WAD\r\n"), 2u);  // groups 1 and 2
  EXPECT_EQ(occurrences(report, "\r\n* DM3.WAD\r\n"), 2u);
  EXPECT_EQ(occurrences(report, "\r\n* e1m1.wad\r\n"), 2u);
  expectGolden("batch-screen.txt", run.transcript);
  expectGolden("batch-REPORT.TXT", report);
}

// A wide listing as Windows writes it today, letter case kept: every name that ends in
// ".wad" in any letter case is examined under the name as listed, in the listing's order; a
// name that only holds ".wad" (mymap.wad.bak) is not. Drive C: is the folder DOS.
TEST(CensaraBatch, AWideListingOfTodaysNames) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("DOS/Maps/castle_of_the_long_name.wAd", realWad("E3M8.WAD"));
  fileSystem.addFile("DOS/Maps/mymap.wad", realWad("E1M9.WAD"));
  fileSystem.addFile("DOS/Maps/mymap.wad.bak", realWad("E4M2.WAD"));
  fileSystem.addFile("DOS/Maps/Other.Wad", realWad("DM3.WAD"));
  fileSystem.addFile("DOS/Maps/PH.WAD", realWad("PH.WAD"));
  fileSystem.addFile("DOS/Maps/readme.txt", std::string_view("hi\n"));
  fileSystem.addFolder("DOS/Maps/Old");
  fileSystem.addFile("LIST.TXT", readFile(std::string(CENSUS_SOURCE_DIR) +
                                          "/tests/data/listings/dir-w-today.txt"));
  common::DriveMap drives;
  drives.map('C', "/DOS");
  fileSystem.setDrives(drives);
  const std::vector<std::string> before = fileSystem.filePaths();

  const Outcome run = runCensara(fileSystem, {"R.TXT", "Y", "LIST.TXT", "1", "N", "N"});
  ASSERT_EQ(run.status, 0) << endOf(run.transcript, 500);
  const char* const examined[] = {"C:\\Maps\\castle_of_the_long_name.wAd\n",
                                  "castle_of_the_long_name.wAd contains 5867 bytes.\n",
                                  "C:\\Maps\\mymap.wad\n",
                                  "mymap.wad contains 194592 bytes.\n",
                                  "C:\\Maps\\Other.Wad\n",
                                  "Other.Wad contains 21561 bytes.\n",
                                  "C:\\Maps\\PH.WAD\n",
                                  "PH.WAD contains 11019 bytes.\n"};
  std::size_t at = 0;
  for (const char* line : examined) {
    at = run.transcript.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << run.transcript;
  }
  EXPECT_EQ(occurrences(run.transcript, " contains "), 4u);
  EXPECT_EQ(occurrences(run.transcript, "MISSING FILE"), 0u);
  EXPECT_EQ(occurrences(run.transcript, "Skill level(s) to examine\n"), 1u);
  const std::string report = fileSystem.text("R.TXT");
  for (const char* heading : {"\r\ncastle_of_the_long_name.wAd\r\n", "\r\nmymap.wad\r\n",
                              "\r\nOther.Wad\r\n", "\r\nPH.WAD\r\n"})
    EXPECT_EQ(occurrences(report, heading), 1u) << heading;
  std::vector<std::string> after = before;
  after.push_back("R.TXT");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(fileSystem.filePaths(), after);
}

TEST(CensaraBatch, AListingWithoutWadsLeadsToTheFinalQuestion) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("DIR.TXT", std::string_view("README.TXT E1.WAD"));  // nothing behind E1.WAD
  const Outcome run = runCensara(fileSystem, {"R.TXT", "yes", "dir.txt", "Y", "SAME", "N", "QUIT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.transcript.find("Skill level(s)"), std::string::npos);
  EXPECT_NE(
      run.transcript.find("NAME OF DIR /W > *.* FILE? dir.txt\n\f\n\n\nDO YOU WANT TO PROCESS"),
      std::string::npos);
  // After the batch, single mode asks its choices again.
  EXPECT_FALSE(fileSystem.exists("R.TXT"));
  EXPECT_TRUE(run.transcript.ends_with("File to be examined (.WAD): ? QUIT\n"));
}

TEST(CensaraBatch, TheFirstListedWadMissingStillTakesTheChoices) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
  fileSystem.addFile("DIR.TXT", std::string_view("GONE.WAD\r\nE3M8.WAD\r\n"));
  const Outcome run = runCensara(fileSystem, {"R.TXT", "Y", "DIR.TXT", "2", "N", "N"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("**LOADING NEXT FILE**\nE3M8.WAD\nE3M8.WAD contains 5867 bytes.\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(occurrences(fileSystem.text("R.TXT"), "SKILL:  bringest them oneth"), 1u);
}

// A listing that is mostly one long run of bytes with no separator (a zero-filled file): the
// run is no name and the names behind it are examined as usual. When such a run ends in
// ".WAD", the name is refused as one no file system takes, after the choices, and the part
// of it that was held is never opened.
TEST(CensaraBatch, ARunLongerThanAnyNameInTheListing) {
  const std::string run(3 * report::kTokenLimit, '\0');
  {
    common::MemoryFileSystem fileSystem;
    fileSystem.addFile("E3M8.WAD", realWad("E3M8.WAD"));
    fileSystem.addFile("DIR.TXT", run + "\r\nE3M8.WAD\r\n");
    const Outcome result = runCensara(fileSystem, {"R.TXT", "Y", "DIR.TXT", "2", "N", "N"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.transcript.find("FILE? DIR.TXT\nE3M8.WAD\nSkill level(s) to examine\n"),
              std::string::npos)
        << endOf(result.transcript, 2000);
    EXPECT_EQ(occurrences(fileSystem.text("R.TXT"), "SKILL:  bringest them oneth"), 1u);
  }
  {
    common::MemoryFileSystem fileSystem;
    std::string folders;  // short parts, so only its length makes the name one to refuse
    while (folders.size() <= report::kTokenLimit) folders += "A\\";
    fileSystem.addFile("DIR.TXT", "Directory of C:\\WADS\r\n" + folders + "E1.WAD\r\nE3M8.WAD\r\n");
    const Outcome result = runCensara(fileSystem, {"R.TXT", "Y", "DIR.TXT", "2", "N", "N"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.transcript.ends_with(
        "(Y/N)? N\n\nBad file name in module CENSARA  at address 0A01:0001\n\n"
        "Hit any key to return to system\n"))
        << endOf(result.transcript, 300);
    EXPECT_FALSE(fileSystem.exists("R.TXT"));
  }
}

// Listings as they arrive on today's machines, with drive C: mapped to the folder DOS and
// the program started in HERE: the names examined, in order, and whether each was found;
// afterwards the folders hold what they held before and the report, nothing else.
struct ListedRun {
  const char* what;
  std::string listing;
  std::vector<std::pair<std::string, bool>> examined;  // the name shown, and found or missing
};

class CensaraListing : public ::testing::TestWithParam<ListedRun> {};

TEST_P(CensaraListing, ExaminesTheListedNamesAndLeavesNoStrayFile) {
  common::MemoryFileSystem fileSystem;
  const std::vector<std::string> before = {"DOS/E3M8.WAD", "DOS/MY WADS/E3M8.WAD",
                                           "DOS/WADS/E3M8.WAD", "HERE/E3M8.WAD", "HERE/LIST.TXT"};
  for (const std::string& path : before)
    if (path.ends_with(".WAD")) fileSystem.addFile(path, realWad("E3M8.WAD"));
  fileSystem.addFile("HERE/LIST.TXT", GetParam().listing);
  fileSystem.setCurrentFolder("HERE");
  common::DriveMap drives;
  drives.map('C', "/DOS");
  fileSystem.setDrives(drives);

  const Outcome run = runCensara(fileSystem, {"R.TXT", "Y", "LIST.TXT", "1", "N", "N"});
  ASSERT_EQ(run.status, 0) << endOf(run.transcript, 500);
  std::size_t at = 0;
  for (const auto& [name, found] : GetParam().examined) {
    // The listed name on a line of its own, then (after the choices, for the first) what
    // its open found.
    const std::size_t shown = run.transcript.find("\n" + name + "\n", at);
    ASSERT_NE(shown, std::string::npos) << name << " after offset " << at << "\n" << run.transcript;
    const std::size_t examined = run.transcript.find("E3M8.WAD contains 5867 bytes.\n", shown);
    const std::size_t missing =
        run.transcript.find("\nMISSING FILE\n**LOADING NEXT FILE**\n", shown);
    EXPECT_EQ(found, examined < missing) << name;
    at = std::min(examined, missing);
  }
  EXPECT_EQ(
      occurrences(run.transcript, " contains "),
      static_cast<std::size_t>(std::count_if(GetParam().examined.begin(), GetParam().examined.end(),
                                             [](const auto& e) { return e.second; })));
  std::vector<std::string> after = before;
  after.push_back("HERE/R.TXT");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(fileSystem.filePaths(), after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Listings, CensaraListing,
    ::testing::Values(
        ListedRun{"CR LF", " Directory of C:\\WADS\r\n\r\nSETUP.EXE  E3M8.WAD  GONE.WAD\r\n",
                  {{"C:\\WADS\\E3M8.WAD", true}, {"C:\\WADS\\GONE.WAD", false}}},
        ListedRun{"LF only", " Directory of C:\\WADS\n\nSETUP.EXE\nE3M8.WAD GONE.WAD\n",
                  {{"C:\\WADS\\E3M8.WAD", true}, {"C:\\WADS\\GONE.WAD", false}}},
        ListedRun{"CR only", " Directory of C:\\WADS\r\rE3M8.WAD\rGONE.WAD\r",
                  {{"C:\\WADS\\E3M8.WAD", true}, {"C:\\WADS\\GONE.WAD", false}}},
        ListedRun{"a heading with blanks", " Directory of C:\\MY WADS \r\nE3M8.WAD\r\n",
                  {{"C:\\MY WADS\\E3M8.WAD", true}}},
        ListedRun{"a heading with no path", " Directory of \r\nE3M8.WAD GONE.WAD\r\n",
                  {{"E3M8.WAD", true}, {"GONE.WAD", false}}},
        ListedRun{"a root", " Directory of C:\\\r\nE3M8.WAD GONE.WAD\r\n",
                  {{"C:\\\\E3M8.WAD", true}, {"C:\\\\GONE.WAD", false}}},
        ListedRun{"several headings",
                  " Volume in drive C is DIRECTORY\n Directory of C:\\WADS\nE3M8.WAD\n"
                  " Directory of C:\\MY WADS\nGONE.WAD E3M8.WAD\n Directory of \nE3M8.WAD\n",
                  {{"C:\\WADS\\E3M8.WAD", true},
                   {"C:\\MY WADS\\GONE.WAD", false},
                   {"C:\\MY WADS\\E3M8.WAD", true},
                   {"E3M8.WAD", true}}}),
    [](const ::testing::TestParamInfo<ListedRun>& param) { return std::to_string(param.index); });
// clang-format on

TEST(CensaraBatch, AMissingListingIsAWrongNameAndLeavesNothing) {
  common::MemoryFileSystem fileSystem;
  const Outcome run = runCensara(fileSystem, {"R.TXT", "Y", "NOLIST.TXT", "QUIT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.transcript.find("FILE? NOLIST.TXT\nWRONG FILE NAME -- TRY AGAIN\n"),
            std::string::npos);
  EXPECT_TRUE(fileSystem.filePaths().empty());
}

TEST(CensaraBatch, AListingInAMissingFolderEndsInTheFailureReport) {
  common::MemoryFileSystem fileSystem;
  const Outcome run = runCensara(fileSystem, {"R.TXT", "Y", "NOWHERE\\DIR.TXT", "N"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.transcript.find("\nPath not found in module CENSARA  at address 0A01:0004\n"),
            std::string::npos)
      << run.transcript;
}

}  // namespace
