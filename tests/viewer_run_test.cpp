// Whole runs of the viewer through the fake front end: scripted answers in, the stream
// transcript and the recorded tones out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/program/program.h"
#include "platform/platform.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/golden.h"
#include "tests/support/wad_builder.h"
#include "viewer/vistaro.h"

namespace {

using common::MemoryFileSystem;
using common::SoundEvent;

std::vector<std::uint8_t> readWad(const std::string& name) {
  std::ifstream in(std::string(CENSUS_WADS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readAnswers(const std::string& path) {
  std::ifstream in(std::string(CENSUS_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int status = -1;
  std::string transcript;
  std::vector<SoundEvent> sounds;
};

Outcome runViewer(MemoryFileSystem& fileSystem, std::vector<std::string> answers) {
  auto device = common::FakeDevice::withLines(std::move(answers));
  Outcome run;
  run.status = common::runOnDevice(viewer::kVistaro, device, fileSystem, viewer::runVistaro);
  run.transcript = device.transcript();
  run.sounds = device.sounds();
  return run;
}

// A file system holding copies of real maps under their own names.
MemoryFileSystem withWads(std::initializer_list<const char*> names) {
  MemoryFileSystem fileSystem;
  for (const char* name : names) fileSystem.addFile(name, readWad(name));
  return fileSystem;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> blanks(std::size_t n) { return std::vector<std::string>(n, ""); }

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr const char* kFinal = "DO YOU WISH TO VIEW ANOTHER FILE? (Y/N)? ";

// ---------------------------------------------------------------------------------------
// The example run, byte for byte.

TEST(ViewerRun, ExampleRunOnE3M8AtTheFastPaceMatchesItsTranscript) {
  auto fileSystem = withWads({"E3M8.WAD"});
  const Outcome run =
      runViewer(fileSystem, readAnswers("tests/golden/vistaro/vistaro-answers.txt"));
  EXPECT_EQ(run.status, 0);
  testsupport::expectGolden("vistaro/vistaro-screen.txt", run.transcript);
  EXPECT_TRUE(run.sounds.empty());
}

// ---------------------------------------------------------------------------------------
// Each pace on a real map. E3M8.WAD has eleven entries: E3M8, THINGS, LINEDEFS, SIDEDEFS,
// VERTEXES, SEGS, SSECTORS, NODES, SECTORS, REJECT, BLOCKMAP.

struct PaceCase {
  const char* name;
  const char* wad;
  std::vector<std::string> dialogue;  // up to the size line's "<enter>"
  std::size_t pauses;                 // answers the walk needs
  const char* golden;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class ViewerPace : public testing::TestWithParam<PaceCase> {};

TEST_P(ViewerPace, WholeRunMatchesItsGoldenTranscript) {
  const PaceCase& c = GetParam();
  auto fileSystem = withWads({c.wad});
  const Outcome run = runViewer(fileSystem, concat(concat(c.dialogue, blanks(c.pauses)), {"N"}));
  EXPECT_EQ(run.status, 0);
  // Exactly as many pauses as answers: one more or one fewer and the final question would
  // not come at the end.
  EXPECT_TRUE(endsWith(run.transcript, std::string(kFinal) + "N\n"));
  EXPECT_EQ(occurrences(run.transcript, kFinal), 1u);
  testsupport::expectGolden(c.golden, run.transcript);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paces, ViewerPace,
    testing::Values(
        // Slow: a pause after every one of the 11 entries, and 2 between the 3 group screens.
        PaceCase{"SlowE3M8",
                 "E3M8.WAD",
                 {"E3M8.WAD", "7", "N", "S", ""},
                 11 + 2,
                 "vistaro/E3M8-slow-7.txt"},
        // Medium: THINGS (2 between groups + 1), LINEDEFS, SECTORS, REJECT.
        PaceCase{"MediumE3M8",
                 "E3M8.WAD",
                 {"E3M8.WAD", "7", "n", "m", ""},
                 3 + 3,
                 "vistaro/E3M8-medium-7.txt"},
        // Medium with groups 1 and 3 and multiplayer items: 1 between groups + 1, and three.
        PaceCase{"MediumPHSkill6Multiplayer",
                 "PH.WAD",
                 {"ph.wad", "6", "yes", "M", ""},
                 2 + 3,
                 "vistaro/PH-medium-6-multiplayer.txt"}),
    [](const testing::TestParamInfo<PaceCase>& param) { return std::string(param.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------
// Skill choices on E1M1.WAD, whose things stand in every mix of skill bits. Its GAR
// (type 66) by flags: 4:5, 5:2, 6:6, 7:8, 14:1, 15:3, so group 1 counts 2+8+3 = 13,
// group 2 6+8+1+3 = 18, group 3 5+2+6+8+1+3 = 25.

struct SkillCase {
  int choice;
  std::vector<int> groups;
};

// clang-format off
const char* const kSkillLine[] = {
    "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us",
    "SKILL:  bringest them oneth",
    "SKILL:  thou art a smart-meister AND black plague possesses thee",
};
// clang-format on
const char* const kGarCell[] = {" 13 ", " 18 ", " 25 "};

void PrintTo(const SkillCase& c, std::ostream* os) { *os << "choice " << c.choice; }

class ViewerSkill : public testing::TestWithParam<SkillCase> {};

TEST_P(ViewerSkill, ShowsTheChosenGroupsEachOnAClearedScreenWithPausesBetween) {
  const SkillCase& c = GetParam();
  auto fileSystem = withWads({"E1M1.WAD"});
  // Fast: the groups' pauses, then THINGS, LINEDEFS, SECTORS and REJECT.
  const std::size_t pauses = (c.groups.size() - 1) + 4;
  const Outcome run = runViewer(
      fileSystem,
      concat(concat({"E1M1.WAD", std::to_string(c.choice), "N", "F", ""}, blanks(pauses)), {"N"}));
  ASSERT_EQ(run.status, 0);
  ASSERT_TRUE(endsWith(run.transcript, std::string(kFinal) + "N\n"));

  std::vector<std::string> skills;
  std::vector<std::string> garCells;
  const auto lines = linesOf(run.transcript);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("SKILL:", 0) == 0) skills.push_back(lines[i]);
    if (lines[i].rfind(" GAR FGR", 0) == 0) garCells.push_back(lines[i + 1].substr(0, 4));
  }
  std::vector<std::string> wantSkills;
  std::vector<std::string> wantCells;
  for (int g : c.groups) {
    wantSkills.push_back(kSkillLine[g - 1]);
    wantCells.push_back(kGarCell[g - 1]);
  }
  EXPECT_EQ(skills, wantSkills);
  EXPECT_EQ(garCells, wantCells);

  // Every group screen starts on a cleared screen, and between two of them stands one pause.
  EXPECT_EQ(occurrences(run.transcript, "\fE1M1.WAD\nE1M1\nSKILL:"), c.groups.size());
  // A clear follows the size line's prompt, each pause between groups, and the REJECT
  // pause (before the final question).
  EXPECT_EQ(occurrences(run.transcript, "<enter>? \n\f"), c.groups.size() + 1);
  EXPECT_EQ(occurrences(run.transcript, "<enter>? "), 1 + pauses);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, ViewerSkill,
                         testing::Values(SkillCase{1, {1}}, SkillCase{2, {2}}, SkillCase{3, {3}},
                                         SkillCase{4, {1, 2}}, SkillCase{5, {2, 3}},
                                         SkillCase{6, {1, 3}}, SkillCase{7, {1, 2, 3}}),
                         [](const testing::TestParamInfo<SkillCase>& param) {
                           return "Choice" + std::to_string(param.param.choice);
                         });
// clang-format on

// ---------------------------------------------------------------------------------------
// Multiplayer items. E1M1.WAD's group 1 without them: CRV 5+5+4+1 = 15, QFL 4, MYU 1, SIL 2,
// giving 150+100+99 = 349 health and 200 armor; its multiplayer-only things (flags 23) add
// 4 CRV and 1 SIL: 389 health, 300 armor.

TEST(ViewerRun, MultiplayerItemsMarkEveryScreenAndAreCounted) {
  struct Case {
    const char* answer;
    const char* heading;
    const char* crvCell;
    const char* totals;
  };
  for (const Case& c :
       {Case{"N", "\fE1M1.WAD\n", " 15 ", "HEALTH IN %  349     ARMOR IN %  200 "},
        Case{"Y", "\f* E1M1.WAD\n", " 19 ", "HEALTH IN %  389     ARMOR IN %  300 "}}) {
    SCOPED_TRACE(c.answer);
    auto fileSystem = withWads({"E1M1.WAD"});
    const Outcome run =
        runViewer(fileSystem, concat({"E1M1.WAD", "1", c.answer, "F", ""}, {"", "", "", "", "N"}));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(occurrences(run.transcript, c.heading), 1u);
    EXPECT_EQ(occurrences(run.transcript, c.totals), 1u);
    const auto lines = linesOf(run.transcript);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].rfind(" CRV QFL", 0) == 0) {
        EXPECT_EQ(lines[i + 1].substr(0, 4), c.crvCell);
      }
    }
  }
}

TEST(ViewerRun, MultiplayerIsAskedAgainAndStartsClearedForTheNextFile) {
  auto fileSystem = withWads({"E3M8.WAD"});
  // A pass with Y, then Y at the final question and a pass with N on the same file.
  const Outcome run = runViewer(fileSystem, {"E3M8.WAD", "1", "Y", "F", "", "", "", "", "", "Y",
                                             "SAME",     "1", "N", "F", "", "", "", "", "", "N"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(occurrences(run.transcript, "\f* E3M8.WAD\nE3M8\n"), 1u);
  EXPECT_EQ(occurrences(run.transcript, "\fE3M8.WAD\nE3M8\n"), 1u);
  EXPECT_EQ(occurrences(run.transcript, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? "), 2u);
  EXPECT_EQ(occurrences(run.transcript, "(S/M/F)? "), 2u);
  // The second title block shows the name of the first pass as it was held.
  EXPECT_EQ(occurrences(run.transcript,
                        "(Y/N)? Y\n\fHeretic version of VISTARO\n\nE3M8.WAD\n\nWAD File to be "
                        "examined (.WAD): ? SAME\n"),
            1u);
}

// ---------------------------------------------------------------------------------------
// QUIT ends the run at every pause, and is ignored behind the size line.

struct QuitCase {
  const char* name;
  std::vector<std::string> answers;
  const char* lastShown;   // the last text before the pause that was answered QUIT
  const char* neverShown;  // what would have come next
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class ViewerQuit : public testing::TestWithParam<QuitCase> {};

TEST_P(ViewerQuit, EndsAtOnceWithoutTheFinalQuestion) {
  const QuitCase& c = GetParam();
  auto fileSystem = withWads({"E3M8.WAD"});
  const Outcome run = runViewer(fileSystem, c.answers);
  EXPECT_EQ(run.status, 0);
  const std::string last = std::string(c.lastShown) + "<enter>? " + c.answers.back() + "\n";
  EXPECT_TRUE(endsWith(run.transcript, last)) << run.transcript;
  EXPECT_EQ(run.transcript.find(c.neverShown), std::string::npos);
  EXPECT_EQ(run.transcript.find(kFinal), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pauses, ViewerQuit,
    testing::Values(
        QuitCase{"BetweenGroupScreens",
                 {"E3M8.WAD", "7", "N", "F", "", "QUIT"},
                 "HEALTH IN %  220     ARMOR IN %  400 \n",
                 "SKILL:  bringest them oneth"},
        QuitCase{"BetweenGroupOneAndThreeLowerCase",
                 {"E3M8.WAD", "6", "N", "M", "", "quit"},
                 "HEALTH IN %  220     ARMOR IN %  400 \n",
                 "SKILL:  thou art a smart"},
        QuitCase{"AfterTheLineTotals",
                 {"E3M8.WAD", "1", "N", "M", "QUIT", "", "Quit"},
                 "EXITS :  1       SECRET EXITS :  0       CRUSHERS :  0       TELEPORTERS :  0 \n",
                 "SIDEDEFS"},
        QuitCase{"AfterAnEntryAtTheSlowPace",
                 {"E3M8.WAD", "1", "N", "S", "", "QUIT"},
                 " 12    0   E3M8    \n",  // NUL bytes show as empty cells
                 "THINGS"}),
    [](const testing::TestParamInfo<QuitCase>& param) { return std::string(param.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------
// The dialogue's refusals, each with its message and tone, and QUIT where it ends the run.

TEST(ViewerDialogue, RefusedAnswersAreToldWithTheirToneAndAskedAgain) {
  auto fileSystem = withWads({"E3M8.WAD"});
  const Outcome run = runViewer(fileSystem, {
                                                "",               // no name at all
                                                "HERETIC.WADX",   // not ending in .WAD
                                                "C:\\HERETIC\\",  // ends in a backslash
                                                "SAME",           // nothing walked yet: empty
                                                "E3M8.WAD",
                                                "0",
                                                "8",
                                                "7",  // skill
                                                "maybe",
                                                "YE",
                                                "n",  // multiplayer
                                                "SLOW",
                                                "FAST",
                                                "f",     // pace
                                                "QUIT",  // ignored behind the size
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",
                                                "",  // the walk
                                                "QUIT",
                                                "x",
                                                "N",  // final question
                                            });
  ASSERT_EQ(run.status, 0);
  const std::string& t = run.transcript;

  // The title block comes again below the earlier lines, with the refused name under it.
  EXPECT_EQ(occurrences(t, "Heretic version of VISTARO\n"), 5u);
  EXPECT_EQ(occurrences(t, "Heretic version of VISTARO\n\nHERETIC.WADX\n\nWAD File"), 1u);
  EXPECT_EQ(occurrences(t, "A WAD (.WAD) FILE\n"), 4u);
  EXPECT_EQ(occurrences(t, "\fHeretic version of VISTARO"), 1u);
  // The menu comes again from its heading; the empty line before it only once.
  EXPECT_EQ(occurrences(t, "Skill level(s) to examine\n"), 3u);
  EXPECT_EQ(occurrences(t, "THAT IS NOT 1 to 7\nSkill level(s) to examine\n"), 2u);
  EXPECT_EQ(occurrences(t, "\n\nSkill level(s)"), 1u);
  // No message and no empty line for an unrecognised keyword.
  EXPECT_EQ(occurrences(t, "(Y/N)? maybe\nDO YOU WANT MULTIPLAYER"), 1u);
  EXPECT_EQ(occurrences(t, "(S/M/F)? SLOW\nDO YOU WISH TO USE"), 1u);
  // The final question is asked on a cleared screen each time.
  EXPECT_EQ(occurrences(t, std::string("\f\n\n\n") + kFinal), 3u);

  // Each tone follows the text that explains it.
  struct Want {
    int hz;
    int ticks;
    const char* after;
  };
  const std::vector<Want> want = {
      {100, 20, "A WAD (.WAD) FILE\n"},
      {100, 20, "A WAD (.WAD) FILE\n"},
      {100, 20, "A WAD (.WAD) FILE\n"},
      {100, 20, "A WAD (.WAD) FILE\n"},
      {100, 20, "THAT IS NOT 1 to 7\n"},
      {100, 20, "THAT IS NOT 1 to 7\n"},
      {100, 10, "? maybe\n"},
      {100, 10, "? YE\n"},
      {100, 10, "? SLOW\n"},
      {100, 10, "? FAST\n"},
      {100, 10, "(Y/N)? QUIT\n"},
      {100, 10, "(Y/N)? x\n"},
  };
  ASSERT_EQ(run.sounds.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.sounds[i].kind, SoundEvent::Kind::Tone);
    EXPECT_EQ(run.sounds[i].hz, want[i].hz);
    EXPECT_EQ(run.sounds[i].duration, want[i].ticks * common::kTick);
    EXPECT_TRUE(endsWith(t.substr(0, run.sounds[i].transcriptOffset), want[i].after));
  }
}

TEST(ViewerDialogue, QuitEndsTheRunAtTheQuestionsThatAcceptIt) {
  const std::vector<std::vector<std::string>> runs = {
      {"QUIT"},
      {"quit"},
      {"E3M8.WAD", "1", "QUIT"},
      {"E3M8.WAD", "1", "N", "Quit"},
  };
  for (const auto& answers : runs) {
    SCOPED_TRACE(answers.size());
    auto fileSystem = withWads({"E3M8.WAD"});
    const Outcome run = runViewer(fileSystem, answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(endsWith(run.transcript, "? " + answers.back() + "\n"));
    EXPECT_TRUE(run.sounds.empty());
  }
}

// Where QUIT is no answer of its own the run goes on: the prompt behind a missing file only
// waits for Enter, the skill menu wants a number, the size line's prompt starts the walk and
// the final question sounds its tone and asks again.
TEST(ViewerDialogue, QuitGoesOnWhereTheQuestionDoesNotTakeIt) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // the run ends at the last one
    const char* shown;                 // what follows the QUIT that goes on
    std::size_t tones;
  };
  const std::vector<Case> cases = {
      {"missing-file prompt",
       {"GONE.WAD", "1", "N", "F", "QUIT", "QUIT"},
       "PRESS <enter> TO REDO FROM THE BEGINNING? QUIT\n\fHeretic version of VISTARO\n\n"
       "GONE.WAD\n\nWAD File to be examined (.WAD): ? QUIT\n",
       1},
      {"skill menu",
       {"E3M8.WAD", "quit", "1", "QUIT"},
       "TYPE A NUMBER (1 to 7)? quit\n\nRedo from start\nTYPE A NUMBER (1 to 7)? 1\n\n"
       "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)? QUIT\n",
       0},
      {"size line",
       {"E3M8.WAD", "1", "N", "F", "Quit", "QUIT"},
       "\fE3M8.WAD contains 5867 bytes.\n<enter>? Quit\n\fE3M8.WAD\nE3M8\nSKILL:  thou needeth",
       0},
      {"final question",
       {"E3M8.WAD", "1", "N", "F", "", "", "", "", "", "QUIT", "quit", "N"},
       "(Y/N)? QUIT\n\f\n\n\nDO YOU WISH TO VIEW ANOTHER FILE? (Y/N)? quit\n\f\n\n\n"
       "DO YOU WISH TO VIEW ANOTHER FILE? (Y/N)? N\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fileSystem = withWads({"E3M8.WAD"});
    const Outcome run = runViewer(fileSystem, c.answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(occurrences(run.transcript, c.shown), 1u) << run.transcript;
    EXPECT_TRUE(endsWith(run.transcript, "? " + c.answers.back() + "\n"));
    EXPECT_EQ(run.sounds.size(), c.tones);
  }
}

// Only the backslash separates the bare name; the file is opened under the name as typed.
TEST(ViewerDialogue, TheBareNameIsWhatStandsBehindTheLastBackslashUpperCased) {
  struct Case {
    const char* typed;
    const char* stored;
    const char* sizeLine;
  };
  for (const Case& c :
       {Case{"c:\\heretic\\heretic.wad", "c:/heretic/heretic.wad",
             "\fHERETIC.WAD contains 39066 bytes.\n"},
        Case{"maps/e4m2.wad", "maps/e4m2.wad", "\fMAPS/E4M2.WAD contains 39066 bytes.\n"},
        Case{"a:x.wad", "a:x.wad", "\fA:X.WAD contains 39066 bytes.\n"}}) {
    SCOPED_TRACE(c.typed);
    MemoryFileSystem fileSystem;
    fileSystem.addFile(c.stored, readWad("E4M2.WAD"));
    const Outcome run = runViewer(fileSystem, {c.typed, "1", "N", "F", "", "", "", "", "", "N"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(occurrences(run.transcript, c.sizeLine), 1u);
    // The heading of the thing screen is the bare name too.
    EXPECT_EQ(occurrences(run.transcript,
                          std::string(c.sizeLine).substr(0, std::string(c.sizeLine).find(' ')) +
                              "\nE4M2\n"),
              1u);
  }
}

// ---------------------------------------------------------------------------------------
// A missing file, and what SAME means after it.

TEST(ViewerDialogue, SameAfterAMissingFileGivesTheLastWadWhoseWalkEnded) {
  auto fileSystem = withWads({"E3M8.WAD"});
  const Outcome run =
      runViewer(fileSystem, {"E3M8.WAD",    "1", "N", "F", "", "", "", "", "", "Y",  // a whole walk
                             "MISSING.WAD", "1", "N", "F", "",  // missing: <enter>
                             "SAME",        "1", "N", "F", "", "", "", "", "", "N"});
  ASSERT_EQ(run.status, 0);
  const std::string& t = run.transcript;
  EXPECT_EQ(occurrences(t,
                        "\fMISSPELLED OR MISSING FILE\nPRESS <enter> TO REDO FROM THE BEGINNING? \n"
                        "\fHeretic version of VISTARO\n\nMISSING.WAD\n\nWAD File to be examined "
                        "(.WAD): ? SAME\n"),
            1u);
  EXPECT_EQ(occurrences(t, "\fE3M8.WAD contains 5867 bytes.\n<enter>? \n"), 2u);
  // The open leaves nothing behind; the tone comes before the message.
  EXPECT_FALSE(fileSystem.exists("MISSING.WAD"));
  ASSERT_EQ(run.sounds.size(), 1u);
  EXPECT_EQ(run.sounds[0].duration, 10 * common::kTick);
  EXPECT_TRUE(endsWith(t.substr(0, run.sounds[0].transcriptOffset), "(S/M/F)? F\n\f"));
}

TEST(ViewerDialogue, SameBeforeAnyWalkIsRefusedEvenAfterAMissingFile) {
  MemoryFileSystem fileSystem;
  const Outcome run = runViewer(fileSystem, {"GONE.WAD", "1", "N", "F", "", "SAME", "QUIT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      endsWith(run.transcript,
               "WAD File to be examined (.WAD): ? SAME\nA WAD (.WAD) FILE\n"
               "Heretic version of VISTARO\n\n\n\nWAD File to be examined (.WAD): ? QUIT\n"));
}

TEST(ViewerDialogue, AnEmptyWadIsAMissingOne) {
  MemoryFileSystem fileSystem;
  fileSystem.addFile("EMPTY.WAD", std::vector<std::uint8_t>{});
  const Outcome run = runViewer(fileSystem, {"EMPTY.WAD", "3", "N", "S", "", "QUIT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(occurrences(run.transcript, "MISSPELLED OR MISSING FILE\n"), 1u);
}

// Only a missing or empty file is a misspelling. Every other open failure (a bad name, a
// missing folder, a folder or a device given as the WAD, a lock) ends the run through the
// failure report, right after the pace question, with nothing of the walk shown.
struct OpenFailureCase {
  const char* name;
  const char* message;
};

class ViewerOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(ViewerOpenFailure, EndsInTheFailureReport) {
  auto fileSystem = withWads({"E3M8.WAD"});
  fileSystem.addFile("LOCKED.WAD", readWad("E3M8.WAD"));
  fileSystem.addFolder("MAPS.WAD");
  fileSystem.setLocked("LOCKED.WAD");
  const Outcome run = runViewer(fileSystem, {GetParam().name, "1", "N", "F", "", "QUIT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(endsWith(run.transcript, std::string("(S/M/F)? F\n\f\n") + GetParam().message +
                                           " in module VISTARO  at address 0A01:0001\n\n"
                                           "Hit any key to return to system\n"))
      << run.transcript;
  EXPECT_EQ(run.transcript.find("MISSPELLED"), std::string::npos);
  EXPECT_EQ(fileSystem.filePaths(), (std::vector<std::string>{"E3M8.WAD", "LOCKED.WAD"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, ViewerOpenFailure,
    ::testing::Values(OpenFailureCase{"NOFOLDER\\E3M8.WAD", "Path not found"},
                      OpenFailureCase{"*.WAD", "Bad file name"},
                      OpenFailureCase{"E3M?.WAD", "Bad file name"},
                      OpenFailureCase{"MAPS.WAD", "Path/File access error"},
                      OpenFailureCase{"LOCKED.WAD", "Permission denied"}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& param) {
      return std::to_string(param.index);
    });
// clang-format on

TEST(ViewerDialogue, ADeviceGivenAsTheWadEndsInTheFailureReport) {
#ifdef _WIN32
  const std::string folder;
  const std::string link = "NUL.WAD";  // Windows finds this device in every folder
#else
  std::string folder = (std::filesystem::temp_directory_path() / "vistaro_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string link = folder + "/NULL.WAD";
  ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
#endif
  auto disk = platform::makeDiskFileSystem();
  auto device = common::FakeDevice::withLines({link, "1", "N", "F", "", "QUIT"});
  const int status = common::runOnDevice(viewer::kVistaro, device, *disk, viewer::runVistaro);
  if (!folder.empty()) std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 1);
  EXPECT_NE(device.transcript().find("\f\nPath/File access error in module VISTARO "),
            std::string::npos)
      << device.transcript();
}

// ---------------------------------------------------------------------------------------
// Hostile WADs: a header that claims 4294967295 entries, and lumps of 4 GiB past the end.

// A directory that lies wholly past the end of the file: every entry reads as offset 0, size
// 0 and eight NUL bytes. The paces still decide: Slow lists and waits at each one, Medium
// only lists them, Fast shows nothing. With the largest lump count the first pause answered
// QUIT ends the run at once.
TEST(ViewerRun, EntriesPastTheEndOfTheFileAtEachPace) {
  const std::string zeroLine = " 0    0   " + std::string(8, ' ') + "\n";
  struct Case {
    const char* pace;
    std::uint32_t lumpCount;
    std::vector<std::string> walk;  // the answers after the size line's
    std::string shown;              // between the size line's prompt and the end
  };
  const std::vector<Case> cases = {
      {"S",
       3,
       {"", "", "", "N"},
       zeroLine + "<enter>? \n" + zeroLine + "<enter>? \n" + zeroLine + "<enter>? \n" + "\f\n\n\n" +
           kFinal + "N\n"},
      {"M", 3, {"N"}, zeroLine + zeroLine + zeroLine + "\f\n\n\n" + kFinal + "N\n"},
      {"F", 3, {"N"}, std::string("\f\n\n\n") + kFinal + "N\n"},
      {"F", 0xFFFFFFFFu, {"N"}, std::string("\f\n\n\n") + kFinal + "N\n"},
      {"S", 0xFFFFFFFFu, {"", "QUIT"}, zeroLine + "<enter>? \n" + zeroLine + "<enter>? QUIT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pace) + " " + std::to_string(c.lumpCount));
    MemoryFileSystem fileSystem;
    fileSystem.addFile("FAR.WAD", testsupport::WadBuilder()
                                      .marker("E1M1")
                                      .lump("THINGS", testsupport::thing(66, 7))
                                      .lumpCount(c.lumpCount)
                                      .directoryOffset(0xFFFFFFF0u)
                                      .bytes());
    const Outcome run = runViewer(fileSystem, concat({"FAR.WAD", "1", "N", c.pace, ""}, c.walk));
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(endsWith(run.transcript, "\fFAR.WAD contains 54 bytes.\n<enter>? \n" + c.shown))
        << run.transcript;
    EXPECT_EQ(run.transcript.find("SKILL:"), std::string::npos);
  }
}

TEST(ViewerRun, HugeLumpCountAtTheFastPaceShowsTheMapAndFinishesAtOnce) {
  const auto wad =
      testsupport::WadBuilder()
          .marker("E2M5")
          .lump("THINGS", testsupport::join({testsupport::thing(66, 7), testsupport::thing(5, 1)}))
          .entry("LINEDEFS", 0xFFFFFF00u, 0xFFFFFFFFu)
          .entry("SECTORS", 0x10u, 0xFFFFFFF0u)
          .entry("REJECT", 0, 0xFFFFFFFFu)
          .lumpCount(0xFFFFFFFFu)
          .bytes();
  MemoryFileSystem fileSystem;
  fileSystem.addFile("HOSTILE.WAD", wad);
  const Outcome run =
      runViewer(fileSystem, {"HOSTILE.WAD", "1", "N", "F", "", "", "", "", "", "N"});
  ASSERT_EQ(run.status, 0);
  const std::string& t = run.transcript;
  EXPECT_EQ(occurrences(t, "\fHOSTILE.WAD\nE2M5\nSKILL:  thou needeth"), 1u);
  EXPECT_EQ(occurrences(t,
                        "EXITS :  0       SECRET EXITS :  0       CRUSHERS :  0       "
                        "TELEPORTERS :  0 \n<enter>? \n"),
            1u);
  EXPECT_EQ(occurrences(t, "MOVERS :  0       LEVEL SECRETS :  0       DAMAGE AREAS :  0 \n"), 1u);
  // Sizes are whole numbers, not singles.
  EXPECT_EQ(occurrences(t, "REJECT HAS  4294967295  BYTES.\n<enter>? \n"), 1u);
  EXPECT_TRUE(endsWith(t, std::string("\f\n\n\n") + kFinal + "N\n"));
}

}  // namespace
