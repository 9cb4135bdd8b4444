// The report's bytes, built in memory: fields and short steps, the thing sections, the exits,
// movers and reject lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/map_heading.h"
#include "core/things.h"
#include "report/report_layout.h"
#include "report/report_writer.h"
#include "tests/support/golden.h"

namespace {

using core::Counter;
using report::ReportOutput;

// put4 and put1 write a field of four bytes or one and move the position by that width, whatever
// the text's length. Shorter text is filled with blanks on the right, so an empty string still
// takes up its bytes. Longer text loses its end without a mark: " 1234" becomes " 123".
TEST(ReportOutput, FieldsAreFilledOrCutToTheirWidth) {
  struct Case {
    const char* text;
    const char* put4;
    const char* put1;
  };
  const Case cases[] = {
      {"TS: ", "TS: ", "T"},  {"T", "T   ", "T"}, {" +++", " +++", " "},
      {" 1234", " 123", " "}, {"", "    ", " "},
  };
  for (const Case& c : cases) {
    ReportOutput four;
    four.put4(c.text);
    EXPECT_EQ(four.text(), c.put4) << c.text;
    EXPECT_EQ(four.position(), 4u);
    ReportOutput one;
    one.put1(c.text);
    EXPECT_EQ(one.text(), c.put1) << c.text;
    EXPECT_EQ(one.position(), 1u);
  }
}

// putField writes at the position but does not move it; advanceReport does. The step may be
// shorter than the field, and the next field then starts inside the earlier one's tail. Here the
// position goes 1, 6, 10, while the blanks had reached up to byte 8.
TEST(ReportOutput, AShortStepLetsTheNextFieldReplaceTheTail) {
  ReportOutput out;
  out.put1("X");
  out.putField(7, "       ");
  out.advanceReport(5);
  out.put4("ABCD");
  // 1 + 5 blanks, then ABCD over the last two blanks of the 7-byte field.
  EXPECT_EQ(out.text(), "X     ABCD");
  EXPECT_EQ(out.position(), 10u);
}

TEST(ReportOutput, ThirteenBytesFillTheWideFieldExactly) {
  ReportOutput out;
  out.putField(13, "HEALTH IN % =");
  out.advanceReport(13);
  // Eleven blanks must fill this field, or the text would end at byte 15 while the position says
  // 26.
  out.putField(13, "AB");
  out.advanceReport(13);
  EXPECT_EQ(out.text(), "HEALTH IN % =AB           ");
  EXPECT_EQ(out.position(), 26u);
}

// The field is a blank and the digits, with no filling behind them: 0 gives the two bytes " 0".
// From 1000 on the digits would not fit in four bytes, so " +++" stands in place of a number that
// would read wrongly when cut.
TEST(ReportLayout, CountFieldsMarkFourDigitCounts) {
  struct Case {
    std::uint64_t count;
    const char* field;
  };
  const Case cases[] = {{0, " 0"},      {12, " 12"},     {999, " 999"},
                        {1000, " +++"}, {12345, " +++"}, {10000000, " +++"}};
  for (const Case& c : cases) EXPECT_EQ(report::countField(c.count).view(), c.field) << c.count;
}

// Counters not set here stay 0. The golden file depends on these numbers, and the test of joined
// pieces starts from them too. With the weights that the health and armor test shows, they give
// 6*10 + 2*25 + 99 = 209 health and 100 + 200 = 300 armor.
core::ThingTally workedExampleTally() {
  core::ThingTally tally;
  tally[Counter::Coop1] = tally[Counter::Coop2] = tally[Counter::Coop3] = tally[Counter::Coop4] = 1;
  tally[Counter::Deathmatch] = 8;
  tally[Counter::GAR] = 12;
  tally[Counter::FGR] = 3;
  tally[Counter::GOL] = 7;
  tally[Counter::NGO] = 2;
  tally[Counter::DIS] = 1;
  tally[Counter::ECB] = 1;
  tally[Counter::WCR] = 9;
  tally[Counter::ECA] = 4;
  tally[Counter::CRV] = 6;
  tally[Counter::QFL] = 2;
  tally[Counter::MYU] = 1;
  tally[Counter::SIL] = 1;
  tally[Counter::ENS] = 1;
  tally[Counter::MAP] = 1;
  tally[Counter::YKE] = 1;
  tally[Counter::BKE] = 1;
  return tally;
}

TEST(ReportLayout, WorkedExampleOfTheFirstThingsLump) {
  ReportOutput out;
  report::writeThingsLeadIn(out, /*firstOfWad=*/true);
  const core::MapId id{1, 1, 0};
  const report::SectionHeading heading{"MYMAPS.WAD", core::Multiplayer::Exclude,
                                       core::mapHeading(core::mapTexts(id), id.mapNumber)};
  report::writeThingSection(out, heading, 2, workedExampleTally());

  // Three line ends of the first-map lead-in and one of its own, then the section.
  testsupport::expectGolden("censara/worked-example-REPORT.TXT", std::string(out.text()));
  // The section must end with its position at the end of its text, so that the next piece starts
  // right behind it.
  EXPECT_EQ(out.position(), out.text().size());
}

TEST(ReportLayout, LaterThingsLumpsOfAWadHaveOneLineEndInFront) {
  ReportOutput out;
  report::writeThingsLeadIn(out, /*firstOfWad=*/false);
  EXPECT_EQ(out.text(), "\r\n");
}

TEST(ReportLayout, MultiplayerMarksTheNameLine) {
  ReportOutput out;
  const report::SectionHeading heading{"E1.WAD", core::Multiplayer::Include, ""};
  report::writeThingSection(out, heading, 1, core::ThingTally{});
  // The 14 bytes are a line end, the star and its blank, six bytes of name and two line ends. The
  // empty map heading adds nothing to them.
  EXPECT_EQ(out.text().substr(0, 14), "\r\n* E1.WAD\r\n\r\n");
}

// The three headings differ in their blanks as well as their words, and the comparison runs up to
// the line end, so the blank at the end of the first one counts.
TEST(ReportLayout, SkillHeadingsOfTheThreeGroups) {
  const char* expected[] = {
      "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us ",
      "SKILL:  bringest them oneth",
      "SKILL: thou art a smart-meister AND  black plague possesses thee",
  };
  for (int group = 1; group <= 3; ++group) {
    ReportOutput out;
    report::writeThingSection(out, {"A.WAD", core::Multiplayer::Exclude, " E1M1"}, group,
                              core::ThingTally{});
    const std::string text(out.text());
    const std::size_t start = text.find("SKILL");
    // Without this stop, a missing heading would make substr throw on npos.
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), expected[group - 1]) << group;
  }
}

TEST(ReportLayout, LargeCountsInTheThingSection) {
  core::ThingTally tally;
  tally[Counter::Coop1] = 1234;  // starts are cut, not marked
  tally[Counter::GAR] = 1000;
  tally[Counter::FGR] = 999;
  tally[Counter::CRV] = 123456;  // 1234560 health points: cut to their first seven bytes
  tally[Counter::SIL] = 3;
  ReportOutput out;
  report::writeThingSection(out, {"A.WAD", core::Multiplayer::Exclude, ""}, 2, tally);
  const std::string text(out.text());
  EXPECT_NE(text.find(" COOP STARTS: 1:  123 2: "), std::string::npos);
  EXPECT_NE(text.find("\r\n +++ 999 0   "), std::string::npos);
  // The seven bytes include the leading blank, so six digits remain: 1234560 shows as 123456.
  // Armor is 3 * 100.
  EXPECT_NE(text.find("HEALTH IN % =  123456    ARMOR IN % =  300   \r\n"), std::string::npos);
}

// A row's counts are written from cells laid out ahead, one cell for every count from 1000 on:
// each is the count's field as countField gives it, whatever its size.
TEST(ReportLayout, RowCountsAreTheirCountFields) {
  // The values lie on both sides of each change in digit count up to 1000, then at sizes where a
  // narrower type would go wrong: 4294967296 is 0 in 32 bits, and 16777217 has no exact
  // single-precision value.
  const std::uint64_t counts[] = {
      0,    1,    9,    10,    99,          100,      999,      1000,
      1001, 1023, 1024, 65535, 4294967296u, 10000000, 16777217, ~std::uint64_t{0}};
  for (std::uint64_t count : counts) {
    core::ThingTally tally;
    // GAR, GAU and CRV open the three rows; DSP, BGH and BKE close them. CRV also feeds the health
    // line, which is not compared here.
    tally[Counter::GAR] = tally[Counter::DSP] = tally[Counter::GAU] = count;
    tally[Counter::BGH] = tally[Counter::CRV] = tally[Counter::BKE] = count;
    ReportOutput out;
    report::writeThingSection(out, {"A.WAD", core::Multiplayer::Exclude, ""}, 1, tally);
    // countField does not fill its text, but a cell in a row is four bytes wide, so " 0" has to
    // become " 0  " before comparing.
    std::string field(report::countField(count).view().substr(0, 4));
    field.resize(4, ' ');
    const std::string zero = " 0  ";
    const std::string text(out.text());
    // The first and last cell of each row, the cells between them 0.
    for (const char* label : {" GAR FGR", " GAU ECB", " CRV QFL"}) {
      const std::size_t labels = text.find(label);
      ASSERT_NE(labels, std::string::npos) << label;
      const std::size_t row = text.find("\r\n", labels) + 2;
      const std::size_t end = text.find("\r\n", row);
      // The row's own length decides how many zero cells go in between. For a row of 20 bytes the
      // loop stops at 16, leaving room for the last field.
      std::string expected = field;
      while (expected.size() + 4 < end - row) expected += zero;
      expected += field;
      EXPECT_EQ(text.substr(row, end - row), expected) << count << " " << label;
    }
  }
}

// Health is 10 for each CRV, 25 for each QFL and 99 for each MYU; armor is 100 for each SIL and
// 200 for each ENS. The last case gives 10 + 25 + 99 = 134 and 900 + 200 = 1100. Unlike the counts
// in the rows, a sum of 1000 is written out, not marked.
TEST(ReportLayout, HealthAndArmorPointsOnEitherSideOfAThousand) {
  struct Case {
    std::uint64_t crv, qfl, myu, sil, ens;
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, 0, 0, 0,   "HEALTH IN % =  0         ARMOR IN % =  0     \r\n"},
      {0, 0, 1, 0, 0,   "HEALTH IN % =  99        ARMOR IN % =  0     \r\n"},
      {9, 0, 9, 0, 0,   "HEALTH IN % =  981       ARMOR IN % =  0     \r\n"},
      {0, 40, 0, 10, 0, "HEALTH IN % =  1000      ARMOR IN % =  1000  \r\n"},
      {1, 1, 1, 9, 1,   "HEALTH IN % =  134       ARMOR IN % =  1100  \r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    core::ThingTally tally;
    tally[Counter::CRV] = c.crv;
    tally[Counter::QFL] = c.qfl;
    tally[Counter::MYU] = c.myu;
    tally[Counter::SIL] = c.sil;
    tally[Counter::ENS] = c.ens;
    ReportOutput out;
    report::writeThingSection(out, {"A.WAD", core::Multiplayer::Exclude, ""}, 1, tally);
    const std::string text(out.text());
    // Taking everything from the last HEALTH to the end also checks that this line closes the
    // section.
    EXPECT_EQ(text.substr(text.rfind("HEALTH")), c.line);
  }
}

// One map's sections and lines follow one another in the output that waits for the map's
// end, which grows as it fills: each piece is what it is when written alone.
TEST(ReportLayout, PiecesInOneOutputAreThePiecesWrittenAlone) {
  ReportOutput together;
  std::string alone;
  // The same callable writes to a fresh output and to the shared one, so a difference can only
  // come from what the shared output already holds.
  const auto add = [&](auto write) {
    ReportOutput one;
    write(one);
    alone += one.text();
    write(together);
  };
  for (std::uint64_t map = 0; map < 24; ++map) {
    core::ThingTally tally = workedExampleTally();
    // The mark first appears at map 11, with 1067. Coop2 passes 1000 one map earlier and is cut
    // instead: 1010 shows as 101.
    tally[Counter::GAR] = map * 97;  // past 1000 in the later maps
    tally[Counter::Coop2] = map * 101;
    for (int group = 1; group <= 3; ++group) {
      add([&](ReportOutput& out) {
        report::writeThingSection(out, {"PIECES.WAD", core::Multiplayer::Include, " MAP07"}, group,
                                  tally);
      });
    }
    add([&](ReportOutput& out) { report::writeExitsLine(out, {map, 1, 2, 3}); });
    add([&](ReportOutput& out) { report::writeMoversLine(out, {map * 1000, 4, 5}); });
    add([&](ReportOutput& out) { report::writeRejectLine(out, map * 4096); });
  }
  // Keeps the test meaningful: with much less text the shared output might not have to grow at
  // all.
  EXPECT_GT(alone.size(), 4 * 4096u);
  EXPECT_EQ(together.text(), alone);
  EXPECT_EQ(together.position(), alone.size());
}

TEST(ReportLayout, ExitsMoversAndRejectLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  // Each helper copies the text into a string, since the output it was written to ends with the
  // call.
  auto exits = [](core::LineTally lines) {
    ReportOutput out;
    report::writeExitsLine(out, lines);
    return std::string(out.text());
  };
  auto movers = [](core::SectorTally sectors) {
    ReportOutput out;
    report::writeMoversLine(out, sectors);
    return std::string(out.text());
  };
  auto reject = [](std::uint64_t size) {
    ReportOutput out;
    report::writeRejectLine(out, size);
    return std::string(out.text());
  };
  // Exits fields hold four bytes, so 1234 shows as 123. The first movers field and the reject size
  // hold seven, a blank and six digits: 999999 fits, and 1048576 shows as 104857. None of these
  // lines uses the +++ mark.
  const Case cases[] = {
      {"one exit", exits({1, 0, 0, 0}),
       "EXITS :  1       SECRET EXITS :  0       CRUSHERS :  0       TELEPORTERS :  0  \r\n"},
      {"crushers cut to four bytes", exits({0, 2, 1234, 39}),
       "EXITS :  0       SECRET EXITS :  2       CRUSHERS :  123     TELEPORTERS :  39 \r\n"},
      {"movers below 1000", movers({999, 0, 999}),
       "MOVERS :  999         LEVEL SECRETS :  0        DAMAGE AREAS :  999\r\n"},
      {"movers in seven bytes", movers({1000, 3, 12}),
       "MOVERS :  1000        LEVEL SECRETS :  3        DAMAGE AREAS :  12 \r\n"},
      {"no sector counted", movers({0, 0, 0}),
       "MOVERS :  0           LEVEL SECRETS :  0        DAMAGE AREAS :  0  \r\n"},
      {"reject of 13 bytes", reject(13), "REJECT HAS   13     BYTES\r\n"},
      {"reject of 999 bytes", reject(999), "REJECT HAS   999    BYTES\r\n"},
      {"reject of 1000 bytes", reject(1000), "REJECT HAS   1000   BYTES\r\n"},
      {"reject of 999999 bytes", reject(999999), "REJECT HAS   999999 BYTES\r\n"},
      {"reject of 1048576 bytes", reject(1048576), "REJECT HAS   104857 BYTES\r\n"},
      {"empty reject", reject(0), "REJECT HAS   0      BYTES\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
  // Fixed fields keep each line at one length whatever the counts are; the sizes include the line
  // end.
  EXPECT_EQ(exits({}).size(), 81u);
  EXPECT_EQ(movers({}).size(), 69u);
  EXPECT_EQ(reject(0).size(), 27u);
}

TEST(ReportLayout, CountsBeyondSinglePrecisionShowAsTheOldValues) {
  ReportOutput out;
  // 16777217 is 2^24 + 1, the first whole number that single precision cannot hold. Ten bytes of
  // label and blanks come first, so the comparison covers the number's first six characters.
  report::writeMoversLine(out, {16777217, 0, 0});
  // The count is kept exactly, but shown as the single-precision value the layout always had.
  EXPECT_EQ(std::string(out.text()).substr(0, 16), "MOVERS :  1.6777");
}

}  // namespace
