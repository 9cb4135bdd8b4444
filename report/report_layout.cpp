#include "report/report_layout.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/text/number_text.h"

namespace report {

namespace {

using core::Counter;

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";

void lineEnd(ReportOutput& out) { out.putText("\r\n"); }

// A number in a 7-byte field.
void putSeven(ReportOutput& out, std::string_view text) {
  out.putField(7, text);
  out.advanceReport(7);
}

// Kept as it is: the headings of groups 1 and 3 differ from the screens' skill lines, group
// 1 by a blank at its end, group 3 by one blank after the colon and two after AND.
constexpr std::array<std::string_view, 3> kSkillHeadings{
    "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us ",
    "SKILL:  bringest them oneth",
    "SKILL: thou art a smart-meister AND  black plague possesses thee",
};

// The starts line: each text, then its count in a 4-byte field, as it is, with no " +++"
// mark. Kept as it is: a colon after DEATHMATCH STARTS, where the screens have none.
struct StartItem {
  std::string_view text;
  Counter counter;
};
constexpr std::array<StartItem, 5> kStartsLine{{
    {" COOP STARTS: 1: ", Counter::Coop1},
    {" 2: ", Counter::Coop2},
    {" 3: ", Counter::Coop3},
    {" 4: ", Counter::Coop4},
    {" DEATHMATCH STARTS: ", Counter::Deathmatch},
}};

// The rows of counts, in report order. Each is its heading, its line of labels (4-byte
// fields: " GAR FGR ... UW  UWG ..."), then a count field under every label.
constexpr std::array kRows{core::Section::Monsters, core::Section::Ammo, core::Section::Other};

// A count in a 4-byte field that is blank already: its short form cut to 4 bytes, or " +++"
// from 1000 on where the row marks large counts so.
enum class Large { AsItIs, Marked };
void fillCount4(char* cell, std::uint64_t count, Large large) {
  if (count < 1000) {
    common::putSmallCount(count, cell);
    return;
  }
  const common::NumberText form =
      large == Large::Marked ? countField(count) : common::countText(count);
  const std::string_view text = form.view();
  std::memcpy(cell, text.data(), std::min<std::size_t>(4, text.size()));
}

void putCount4(ReportOutput& out, std::uint64_t count) {
  fillCount4(out.putBlanks(4), count, Large::AsItIs);
}

void writeRow(ReportOutput& out, core::Section section, const core::ThingTally& tally) {
  out.putText(core::sectionHeading(section));
  lineEnd(out);
  out.putText(core::labelLine(section));
  lineEnd(out);
  // The row's count fields go in as one run of blanks, each count written over its own four.
  const auto things = core::thingsIn(section);
  char* cells = out.putBlanks(4 * things.size());
  for (const core::CountedThing& thing : things) {
    fillCount4(cells, tally[thing.counter], Large::Marked);
    cells += 4;
  }
  out.put4(kCrLfCrLf);
}

}  // namespace

common::NumberText countField(std::uint64_t count) {
  return count >= 1000 ? common::NumberText(" +++") : common::countText(count);
}

void writeThingsLeadIn(ReportOutput& out, bool firstOfWad) {
  if (firstOfWad) {
    out.put4(kCrLfCrLf);
    lineEnd(out);
  }
  lineEnd(out);
}

void writeThingSection(ReportOutput& out, const SectionHeading& heading, int group,
                       const core::ThingTally& tally) {
  lineEnd(out);
  if (heading.multiplayer == core::Multiplayer::Include) out.putText("* ");
  out.putText(heading.bareWadName);
  lineEnd(out);
  out.putText(heading.mapHeading);
  lineEnd(out);
  out.putText(kSkillHeadings[static_cast<std::size_t>(group - 1)]);
  lineEnd(out);

  out.putText(core::sectionHeading(core::Section::Starts));
  lineEnd(out);
  for (const StartItem& item : kStartsLine) {
    out.putText(item.text);
    putCount4(out, tally[item.counter]);
  }
  out.put4(kCrLfCrLf);

  for (core::Section section : kRows) writeRow(out, section, tally);

  // "HEALTH IN % = " and "    ARMOR IN % = ", each followed by its points in a 7-byte field.
  out.putText("HEALTH IN % = ");
  putSeven(out, common::shortForm(core::healthPoints(tally)));
  out.putText("    ARMOR IN % = ");
  putSeven(out, common::shortForm(core::armorPoints(tally)));
  lineEnd(out);
}

// The counts of the exits, movers and reject lines are 4-byte fields, but the movers' count
// and the reject size are 7-byte ones.
void writeExitsLine(ReportOutput& out, const core::LineTally& lines) {
  out.putText("EXITS : ");
  putCount4(out, lines.exits);
  out.putText("     SECRET EXITS : ");
  putCount4(out, lines.secretExits);
  out.putText("     CRUSHERS : ");
  putCount4(out, lines.crushers);
  out.putText("     TELEPORTERS : ");
  putCount4(out, lines.teleporters);
  lineEnd(out);
}

void writeMoversLine(ReportOutput& out, const core::SectorTally& sectors) {
  out.putText("MOVERS : ");
  putSeven(out, common::countText(sectors.movers));
  out.putText("      LEVEL SECRETS : ");
  putCount4(out, sectors.levelSecrets);
  out.putText("      DAMAGE AREAS : ");
  putCount4(out, sectors.damageAreas);
  lineEnd(out);
}

void writeRejectLine(ReportOutput& out, std::uint64_t rejectSize) {
  out.putText("REJECT HAS  ");
  putSeven(out, common::shortForm(static_cast<std::int64_t>(rejectSize)));
  out.putText(" BYTES");
  lineEnd(out);
}

}  // namespace report
