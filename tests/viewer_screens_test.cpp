// The viewer's screens and pauses on the screen model: lump lines, row cells, group
// screens, totals, and what each pace shows and where it waits.

#include "viewer/viewer_screens.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/program/failure.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "testing/fake_device.h"
#include "tests/support/wad_builder.h"
#include "viewer/viewer_session.h"

namespace {

using common::Console;
using common::FakeDevice;
using core::Counter;

std::string rstrip(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The rows of the screen model, trailing blanks and empty cells removed.
std::vector<std::string> rows(common::Screen& screen, int from, int to) {
  std::vector<std::string> out;
  for (int r = from; r <= to; ++r) out.push_back(rstrip(screen.rowText(r)));
  return out;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

core::LumpEntry entryOf(std::uint64_t offset, std::uint64_t size, std::string_view name) {
  core::LumpEntry entry;
  entry.offset = offset;
  entry.size = size;
  entry.name = testsupport::lumpName(name);
  return entry;
}

// ---------------------------------------------------------------------------------------
// Row cells: the last four characters of each count's signed short form, cell k from
// column 4k-3.

struct RowCase {
  std::vector<std::uint64_t> counts;  // from GAR on; the rest of the 15 cells are 0
  std::string row;                    // row 1 of the screen, trailing blanks removed
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << '"' << c.row << '"'; }

class ViewerRow : public testing::TestWithParam<RowCase> {};

TEST_P(ViewerRow, CellsStandUnderTheLabels) {
  auto device = FakeDevice::withLines({});
  Console console(device);
  core::ThingTally tally;
  for (std::size_t i = 0; i < GetParam().counts.size(); ++i) {
    tally.counts[static_cast<std::size_t>(Counter::GAR) + i] = GetParam().counts[i];
  }
  viewer::showCountRow(console, tally, Counter::GAR, 15);
  EXPECT_EQ(rstrip(device.screen().rowText(1)), GetParam().row);
  EXPECT_EQ(device.screen().row(), 2);
  EXPECT_EQ(device.screen().column(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Counts, ViewerRow,
    testing::Values(
        RowCase{{}, " 0   0   0   0   0   0   0   0   0   0   0   0   0   0   0"},
        RowCase{{12, 3, 1500}, " 12  3  1500 0   0   0   0   0   0   0   0   0   0   0   0"},
        // Each number of digits up to four, at its first value.
        RowCase{{9, 10, 99, 100, 1000, 101, 110},
                " 9   10  99  1001000 101 110 0   0   0   0   0   0   0   0"},
        // 999 keeps its blank; 9999 fills the cell; 12345 loses its first digit.
        RowCase{{999, 9999, 12345}, " 99999992345 0   0   0   0   0   0   0   0   0   0   0   0"},
        // Counts beyond seven digits are shown as the single they would have been:
        // " 1E+07" and " 1.677722E+07" both end in "E+07".
        RowCase{{10000000, 16777217, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77},
                "E+07E+07 0   0   0   0   0   0   0   0   0   0   0   0   77"}));
// clang-format on

TEST(ViewerRow, ARowOfNineteenCellsEndsAtItsLastCellWithoutTrailingBlanks) {
  auto device = FakeDevice::withLines({});
  Console console(device);
  core::ThingTally tally;
  tally[Counter::BKE] = 5;
  tally[Counter::CRV] = 22;
  viewer::showCountRow(console, tally, Counter::CRV, 19);
  EXPECT_EQ(device.transcript(),
            " 22  0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   5\n");
}

// ---------------------------------------------------------------------------------------
// Lump lines.

TEST(ViewerLumpLine, OffsetAndSizeAreWholeNumbersAndTheNameIsShownAsStored) {
  struct Case {
    std::uint64_t offset;
    std::uint64_t size;
    std::string name;  // 8 bytes
    std::string row;   // as stored on the screen, all 80 bytes up to the last written cell
  };
  const std::vector<Case> cases = {
      {12, 0, std::string("E1M1\0\0\0\0", 8), std::string(" 12    0   E1M1\0\0\0\0", 19)},
      // Exact to the last digit, never in exponent form.
      {4294967295u, 4294967295u, std::string("THINGS\0\0", 8),
       std::string(" 4294967295    4294967295   THINGS\0\0", 36)},
      // Shown also when the name begins with a NUL byte.
      {0, 0, std::string(8, '\0'), std::string(" 0    0   ") + std::string(8, '\0')},
      {16777217, 16777217, "LINEDEFS", " 16777217    16777217   LINEDEFS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    auto device = FakeDevice::withLines({});
    Console console(device);
    viewer::showLumpLine(console, entryOf(c.offset, c.size, c.name));
    const std::string row = device.screen().rowText(1);
    EXPECT_EQ(row.substr(0, c.row.size()), c.row);
    EXPECT_EQ(row.substr(c.row.size()), std::string(80 - c.row.size(), ' '));
    EXPECT_EQ(device.screen().row(), 2);
    EXPECT_EQ(device.screen().column(), 1);
  }
}

TEST(ViewerLumpLine, HostileNameBytesActOnTheScreenModelAndNeverReachTheTranscriptRaw) {
  auto device = FakeDevice::withLines({});
  Console console(device);
  // ESC [ 2 J would clear a real terminal; BEL would ring it.
  viewer::showLumpLine(console, entryOf(12, 0, std::string("\x1b[2J\x07XY\x9b", 8)));
  const std::string& t = device.transcript();
  EXPECT_EQ(t.find('\x1b'), std::string::npos);
  EXPECT_EQ(t.find('\x07'), std::string::npos);
  EXPECT_EQ(t.find('\x9b'), std::string::npos);  // a lone C1 byte is no UTF-8 either
  // ESC is a glyph in its own cell; BEL sounds and takes none.
  common::Screen& screen = device.screen();
  EXPECT_EQ(screen.cell(1, 12), 0x1b);
  EXPECT_EQ(screen.cell(1, 13), '[');
  EXPECT_EQ(screen.cell(1, 16), 'X');
  EXPECT_EQ(screen.cell(1, 18), 0x9b);
  ASSERT_EQ(device.sounds().size(), 1u);
  EXPECT_EQ(device.sounds()[0].kind, common::SoundEvent::Kind::Beep);
}

// ---------------------------------------------------------------------------------------
// The totals lines. With larger counts the last items move to the next row.

TEST(ViewerTotals, LineSectorAndRejectLines) {
  struct Case {
    const char* name;
    std::function<void(Console&)> show;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"line totals",
       [](Console& c) {
         viewer::showLineTotals(c, core::LineTally{1, 0, 0, 0});
       },
       {"EXITS :  1       SECRET EXITS :  0       CRUSHERS :  0       TELEPORTERS :  0", ""}},
      // 8 + 7 + 21 + 5 + 17 + 3 = 61 columns used; "      TELEPORTERS : " needs 20 more.
      {"line totals, large",
       [](Console& c) {
         viewer::showLineTotals(c, core::LineTally{12345, 100, 7, 10000000});
       },
       {"EXITS :  12345       SECRET EXITS :  100       CRUSHERS :  7",
        "      TELEPORTERS :  1E+07"}},
      {"sector totals",
       [](Console& c) {
         viewer::showSectorTotals(c, core::SectorTally{0, 3, 16777217});
       },
       {"MOVERS :  0       LEVEL SECRETS :  3       DAMAGE AREAS :  1.677722E+07", ""}},
      {"reject",
       [](Console& c) { viewer::showRejectSize(c, 1234); },
       {"REJECT HAS  1234  BYTES.", ""}},
      {"empty reject",
       [](Console& c) { viewer::showRejectSize(c, 0); },
       {"REJECT HAS  0  BYTES.", ""}},
      {"huge reject",
       [](Console& c) { viewer::showRejectSize(c, 4294967295u); },
       {"REJECT HAS  4294967295  BYTES.", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = FakeDevice::withLines({});
    Console console(device);
    c.show(console);
    EXPECT_EQ(rows(device.screen(), 1, 2), c.rows);
    EXPECT_EQ(device.screen().column(), 1);
  }
}

// ---------------------------------------------------------------------------------------
// One group's screen.

viewer::ViewerSession sessionOf(std::string bare, core::MapId mapId,
                                core::Multiplayer multiplayer = core::Multiplayer::Exclude,
                                core::SkillChoice choice = 7) {
  viewer::ViewerSession session;
  session.wadName = bare;
  session.bareWadName = std::move(bare);
  session.mapId = mapId;
  session.multiplayer = multiplayer;
  session.skillChoice = choice;
  return session;
}

TEST(ViewerGroupScreen, ShowsEveryLineInItsPlace) {
  auto device = FakeDevice::withLines({});
  Console console(device);
  core::ThingTally tally;
  tally[Counter::Coop1] = 1;
  tally[Counter::Coop2] = 1;
  tally[Counter::Deathmatch] = 4;
  tally[Counter::GAR] = 12;
  tally[Counter::DSP] = 12345;
  tally[Counter::GAU] = 7;
  tally[Counter::CRV] = 2;  // 2 x 10
  tally[Counter::QFL] = 1;  // + 25
  tally[Counter::MYU] = 1;  // + 99 = 144 health
  tally[Counter::SIL] = 1;  // 100
  tally[Counter::ENS] = 1;  // + 200 = 300 armor
  tally[Counter::BKE] = 1000;
  viewer::showGroupScreen(console, sessionOf("E1.WAD", {2, 5, 0}), 3, tally);
  EXPECT_EQ(device.transcript(),
            "E1.WAD\n"
            "E2M5\n"
            "SKILL:  thou art a smart-meister AND black plague possesses thee\n"
            "STARTS\n"
            " COOP STARTS: 1:  1  2:  1  3:  0  4:  0  DEATHMATCH STARTS  4 \n"
            "\n"
            "MONSTERS\n"
            " GAR FGR GOL NGO GGH NGG UW  UWG SCL WER DIS OPH IL  MAU DSP\n"
            " 12  0   0   0   0   0   0   0   0   0   0   0   0   0  2345\n"
            "\n"
            "AMMO\n"
            " GAU ECB DCL HLS PXR FMC WCR ECA COB LRS FLB MSP CGE ECQ EOB GRS IOB PMS BGH\n"
            " 7   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
            "\n"
            "OTHER\n"
            " CRV QFL MYU SIL ENS TCH MAP SSP TOP RIN WOW CAO EGG BOM SPO SSS YKE GKE BKE\n"
            " 2   1   1   1   1   0   0   0   0   0   0   0   0   0   0   0   0   0  1000\n"
            "\n"
            "HEALTH IN %  144     ARMOR IN %  300 \n");
}

TEST(ViewerGroupScreen, HeadingAndMapLines) {
  struct Case {
    const char* name;
    core::MapId mapId;
    core::Multiplayer multiplayer;
    int group;
    std::vector<std::string> lines;  // up to and including the skill line
  };
  const auto exclude = core::Multiplayer::Exclude;
  const std::vector<Case> cases = {
      {"no marker yet",
       {0, 0, 0},
       exclude,
       1,
       {"X.WAD", "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us"}},
      {"E1M1", {1, 1, 0}, exclude, 2, {"X.WAD", "E1M1", "SKILL:  bringest them oneth"}},
      // Only the last digit of each number shows.
      {"E12M34 held as numbers",
       {12, 34, 0},
       exclude,
       2,
       {"X.WAD", "E2M4", "SKILL:  bringest them oneth"}},
      {"MAP01", {0, 0, 1}, exclude, 2, {"X.WAD", "MAP 1", "SKILL:  bringest them oneth"}},
      {"MAP12", {0, 0, 12}, exclude, 2, {"X.WAD", "MAP12", "SKILL:  bringest them oneth"}},
      // A marker's digits may read as a fraction.
      {"MAP.5", {0, 0, 0.5F}, exclude, 2, {"X.WAD", "MAP.5", "SKILL:  bringest them oneth"}},
      {"both kinds met",
       {3, 9, 31},
       exclude,
       2,
       {"X.WAD", "E3M9", "MAP31", "SKILL:  bringest them oneth"}},
      {"multiplayer",
       {1, 1, 0},
       core::Multiplayer::Include,
       1,
       {"* X.WAD", "E1M1", "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = FakeDevice::withLines({});
    Console console(device);
    viewer::showGroupScreen(console, sessionOf("X.WAD", c.mapId, c.multiplayer), c.group,
                            core::ThingTally{});
    auto lines = linesOf(device.transcript());
    lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines);
  }
}

// ---------------------------------------------------------------------------------------
// A front end that takes a picture of the screen whenever an answer is asked for, so a
// test can see what stands on the screen at each pause.

class SnapshotDevice final : public common::ConsoleDevice {
 public:
  explicit SnapshotDevice(std::vector<std::string> answers) : answers_(std::move(answers)) {}

  std::vector<std::vector<std::string>> pictures;  // rows 1 to 25 at each question
  std::vector<int> cursorRows;

  common::Screen& screen() override { return screen_; }
  common::LineInput readLine() override {
    std::vector<std::string> picture;
    for (int r = 1; r <= common::Screen::kRows; ++r) picture.push_back(rstrip(screen_.rowText(r)));
    pictures.push_back(std::move(picture));
    cursorRows.push_back(screen_.row());
    if (next_ >= answers_.size()) return {common::LineInput::Status::EndOfInput, {}};
    const std::string& answer = answers_[next_++];
    for (char ch : answer) screen_.writeCell(static_cast<std::uint8_t>(ch));
    return {common::LineInput::Status::Line, answer};
  }
  bool waitForKey() override { return false; }
  void discardTypeAhead() override {}
  void beep() override {}
  bool breakRequested() override { return false; }
  common::Clock& clock() override { return clock_; }
  common::Speaker& speaker() override { return speaker_; }
  common::Tones::Timing toneTiming() const override { return common::Tones::Timing::None; }

 private:
  struct QuietSpeaker final : common::Speaker {
    void start(int, common::Nanoseconds) override {}
    void stop() override {}
  };
  common::Screen screen_;
  common::FakeClock clock_;
  QuietSpeaker speaker_;
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

// The tallest screens: the longest typed name (255 bytes) with the multiplayer mark takes 4
// rows for its heading, shown here with both kinds of map line; starts of 10000 and more
// push the starts line onto two rows. Either way the group's first row is still row 1
// when its pause prompt is shown. Both at once (a heading of 4 rows, both map lines and a
// starts line of 2 rows) make 24 rows, and the prompt below them scrolls the first away.
TEST(ViewerGroupScreen, StaysWholeOnTheScreenAtEveryPause) {
  struct Case {
    const char* name;
    std::string bare;
    std::uint64_t starts;
    std::uint64_t others;
  };
  const std::vector<Case> cases = {
      {"longest name", std::string(251, 'N') + ".WAD", 9999, 88888888},
      {"widest starts", "WIDE.WAD", 88888888, 88888888},
  };
  const char* const skill[] = {"SKILL:  thou needeth", "SKILL:  bringest", "SKILL:  thou art"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = sessionOf(c.bare, {4, 4, 44}, core::Multiplayer::Include, 7);
    core::ThingTallies tallies{};
    for (auto& tally : tallies) {
      tally.counts.fill(c.others);
      for (auto counter :
           {Counter::Coop1, Counter::Coop2, Counter::Coop3, Counter::Coop4, Counter::Deathmatch}) {
        tally[counter] = c.starts;
      }
    }

    SnapshotDevice device({"", "", ""});
    Console console(device);
    viewer::showThingScreens(console, session, tallies);
    viewer::enterPause(console);  // the pause that follows the last group at every pace

    ASSERT_EQ(device.pictures.size(), 3u);
    const std::string heading = "* " + c.bare;
    for (std::size_t p = 0; p < 3; ++p) {
      SCOPED_TRACE(p);
      const auto& picture = device.pictures[p];
      const int prompt = device.cursorRows[p];
      ASSERT_LE(prompt, common::Screen::kPrintRows);
      EXPECT_EQ(picture[static_cast<std::size_t>(prompt - 1)], "<enter>?");
      EXPECT_EQ(picture[0], heading.substr(0, 80));
      std::string screenText;
      for (const auto& row : picture) screenText += row + "\n";
      EXPECT_NE(screenText.find("E4M4\nMAP44\n" + std::string(skill[p]) + ""), std::string::npos);
      EXPECT_NE(screenText.find("\nMONSTERS\n"), std::string::npos);
      EXPECT_EQ(picture[static_cast<std::size_t>(prompt - 2)].rfind("HEALTH IN %", 0), 0u);
    }
  }
}

// The starts line is one row when it fits in 80 columns and wraps where its items one by
// one would wrap when it does not: a count that does not fit starts the next row.
TEST(ViewerGroupScreen, StartsLineWrapsAtItsItems) {
  struct Case {
    const char* name;
    std::array<std::uint64_t, 5> starts;  // cooperative 1 to 4, deathmatch
    std::string rows;
  };
  // clang-format off
  const std::vector<Case> cases{
      {"Small", {1, 2, 0, 0, 8},
       "STARTS\n COOP STARTS: 1:  1  2:  2  3:  0  4:  0  DEATHMATCH STARTS  8 \n"},
      {"EndsInColumn80", {1234567, 1234567, 123456, 0, 0},
       "STARTS\n COOP STARTS: 1:  1234567  2:  1234567  3:  123456  4:  0  DEATHMATCH STARTS  0 \n"},
      {"OneColumnTooMany", {1234567, 1234567, 123456, 0, 12},
       "STARTS\n COOP STARTS: 1:  1234567  2:  1234567  3:  123456  4:  0  DEATHMATCH STARTS \n"
       " 12 \n"},
      {"Widest", {88888888, 88888888, 88888888, 88888888, 88888888},
       "STARTS\n COOP STARTS: 1:  8.888889E+07  2:  8.888889E+07  3:  8.888889E+07  4: \n"
       " 8.888889E+07  DEATHMATCH STARTS  8.888889E+07 \n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::ThingTally tally;
    tally[Counter::Coop1] = c.starts[0];
    tally[Counter::Coop2] = c.starts[1];
    tally[Counter::Coop3] = c.starts[2];
    tally[Counter::Coop4] = c.starts[3];
    tally[Counter::Deathmatch] = c.starts[4];
    auto device = FakeDevice::withLines({});
    Console console(device);
    viewer::showGroupScreen(console, sessionOf("S.WAD", {1, 1, 0}), 2, tally);
    const std::string& shown = device.transcript();
    const std::size_t from = shown.find("\nSTARTS\n");
    const std::size_t to = shown.find("\n\nMONSTERS\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(c.rows, shown.substr(from + 1, to - from));
  }
}

// ---------------------------------------------------------------------------------------
// enterPause: QUIT, in any case, ends the program; every other answer lets the walk go on.

TEST(ViewerPause, OnlyQuitEnds) {
  struct Case {
    const char* answer;
    bool ends;
  };
  for (const Case& c :
       {Case{"", false}, Case{"QUIT", true}, Case{"quit", true}, Case{"  Quit  ", true},
        Case{"\"QUIT\"", true}, Case{"QUITE", false}, Case{"Q", false}, Case{"N", false}}) {
    SCOPED_TRACE(c.answer);
    auto device = FakeDevice::withLines({c.answer});
    Console console(device);
    if (c.ends) {
      EXPECT_THROW(viewer::enterPause(console), common::ProgramEnd);
    } else {
      EXPECT_NO_THROW(viewer::enterPause(console));
    }
    EXPECT_EQ(device.transcript().rfind("<enter>? ", 0), 0u);
  }
}

// ---------------------------------------------------------------------------------------
// The walk at each pace over one map with every kind of map lump, a lump that is no map
// lump, and two entries past the end of the file. Each line of the transcript becomes a
// token: L a lump line, Z the lump line of an all-zero entry, T a group screen, X the line
// totals, S the sector totals, R the reject size, P a pause.

std::string tokens(const std::string& transcript) {
  std::string out;
  for (const std::string& raw : linesOf(transcript)) {
    std::string line = raw;
    if (!line.empty() && line[0] == '\f') line.erase(0, 1);
    if (line.rfind("<enter>? ", 0) == 0) {
      out += 'P';
    } else if (line.rfind("SKILL:", 0) == 0) {
      out += 'T';
    } else if (line.rfind("EXITS : ", 0) == 0) {
      out += 'X';
    } else if (line.rfind("MOVERS : ", 0) == 0) {
      out += 'S';
    } else if (line.rfind("REJECT HAS ", 0) == 0) {
      out += 'R';
    } else if (line.rfind(" 0    0   ", 0) == 0 && rstrip(line).size() == 7) {
      out += 'Z';
    } else if (line.size() > 1 && line[0] == ' ' && line[1] >= '1' && line[1] <= '9' &&
               line.find("   ") != std::string::npos && line.find("  0   0") == std::string::npos) {
      out += 'L';
    }
  }
  return out;
}

struct PaceCase {
  viewer::ViewPace pace;
  const char* name;
  const char* tokens;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class ViewerWalk : public testing::TestWithParam<PaceCase> {};

TEST_P(ViewerWalk, ListsAndWaitsAsThePaceSays) {
  testsupport::WadBuilder builder;
  builder.marker("E1M1")
      .lump("THINGS", testsupport::thing(66, 7))
      .lump("LINEDEFS", testsupport::linedef(11))
      .lump("REJECT", testsupport::Bytes(3, 0))
      .lump("SECTORS", testsupport::sector(9))
      .lump("BLOCKMAP", testsupport::Bytes(4, 0))
      .lumpCount(8);  // two entries more than the directory holds: past the end, all zero
  testsupport::OpenedWad wad(builder.bytes());
  auto session = sessionOf("T.WAD", {}, core::Multiplayer::Exclude, 1);
  session.pace = GetParam().pace;

  auto device = FakeDevice::withLines(std::vector<std::string>(40, ""));
  Console console(device);
  viewer::ViewerHandlers handlers(console, wad.files(), session);
  core::walkDirectory(wad.files(), wad.channel(), session.mapId, handlers);
  EXPECT_EQ(tokens(device.transcript()), GetParam().tokens) << device.transcript();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paces, ViewerWalk,
    testing::Values(
        // E1M1, THINGS, LINEDEFS, REJECT, SECTORS, BLOCKMAP, then two zero entries.
        PaceCase{viewer::ViewPace::Slow, "Slow",
                 "LP"
                 "LTP"
                 "LXP"
                 "LP"
                 "LSP"
                 "LP"
                 "ZP"
                 "ZP"},
        PaceCase{viewer::ViewPace::Medium, "Medium",
                 "L"
                 "LTP"
                 "LXP"
                 "LP"
                 "LSP"
                 "L"
                 "Z"
                 "Z"},
        PaceCase{viewer::ViewPace::Fast, "Fast",
                 "TP"
                 "XP"
                 "RP"
                 "SP"}),
    [](const testing::TestParamInfo<PaceCase>& param) { return std::string(param.param.name); });
// clang-format on

// The transcript of a walk of the WAD's directory at the Fast pace, for the skill choice,
// with `enters` answers of Enter for its pauses.
std::string fastWalk(const testsupport::Bytes& bytes, int choice, std::size_t enters) {
  testsupport::OpenedWad wad(bytes);
  auto session = sessionOf("T.WAD", {}, core::Multiplayer::Exclude, choice);
  session.pace = viewer::ViewPace::Fast;
  auto device = FakeDevice::withLines(std::vector<std::string>(enters, ""));
  Console console(device);
  viewer::ViewerHandlers handlers(console, wad.files(), session);
  core::walkDirectory(wad.files(), wad.channel(), session.mapId, handlers);
  return device.transcript();
}

// The MapId is not reset between the maps of one WAD: from the first map of the second kind
// on, both lines show.
TEST(ViewerWalkMaps, HeadingsShowTheLastMarkerOfEachKindMetSoFar) {
  const auto bytes = testsupport::WadBuilder()
                         .marker("MAP07")
                         .lump("THINGS", testsupport::thing(66, 7))
                         .marker("E2M3")
                         .lump("THINGS", testsupport::thing(66, 7))
                         .marker("MAP11")
                         .lump("THINGS", testsupport::thing(66, 7))
                         .bytes();
  std::vector<std::string> headings;
  for (const auto& line : linesOf(fastWalk(bytes, 2, 3))) {
    if (line.rfind("E", 0) == 0 || line.rfind("MAP", 0) == 0) headings.push_back(line);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"MAP 7", "E2M3", "MAP 7", "E2M3", "MAP11"}));
}

// Each THINGS lump's screens show its own counts, none carried from the map before.
TEST(ViewerWalkMaps, EachThingsLumpShowsItsOwnCounts) {
  const auto two = testsupport::join({testsupport::thing(66, 7), testsupport::thing(66, 7)});
  const auto bytes = testsupport::WadBuilder()
                         .marker("E1M1")
                         .lump("THINGS", two)
                         .marker("E1M2")
                         .lump("THINGS", testsupport::thing(66, 7))
                         .marker("E1M3")
                         .lump("THINGS", two)
                         .bytes();
  const std::string labels = " GAR FGR GOL NGO GGH NGG UW  UWG SCL WER DIS OPH IL  MAU DSP\n";
  std::vector<std::string> gargoyles;
  const std::string t = fastWalk(bytes, 1, 3);
  for (std::size_t at = t.find(labels); at != std::string::npos; at = t.find(labels, at + 1))
    gargoyles.push_back(t.substr(at + labels.size(), 4));
  EXPECT_EQ(gargoyles, (std::vector<std::string>{" 2  ", " 1  ", " 2  "})) << t;
}

// ---------------------------------------------------------------------------------------
// The viewer's own counting: a record counts once its byte 9 is read, and special 141 is
// no crusher.

TEST(ViewerCounting, LastRecordByteAndNoCrusher141) {
  const auto things = testsupport::cut(
      testsupport::join({testsupport::thing(66, 7), testsupport::thing(66, 7)}), 19);
  const auto lines = testsupport::join(
      {testsupport::linedef(141), testsupport::linedef(6), testsupport::linedef(256 + 52)});
  const auto bytes = testsupport::WadBuilder()
                         .marker("E1M1")
                         .lump("THINGS", things)
                         .lump("LINEDEFS", lines)
                         .bytes();
  const std::string t = fastWalk(bytes, 1, 5);
  // Of the 19 bytes only the first record is whole: GAR 1, not 2.
  EXPECT_NE(t.find(" GAR FGR GOL NGO GGH NGG UW  UWG SCL WER DIS OPH IL  MAU DSP\n 1   0"),
            std::string::npos);
  // 141 counts nothing, 6 is a crusher, 256 + 52 is an exit by its low byte.
  EXPECT_NE(
      t.find("EXITS :  1       SECRET EXITS :  0       CRUSHERS :  1       TELEPORTERS :  0 \n"),
      std::string::npos);
}

}  // namespace
