#include "report/report_layout.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/text/number_text.h"

namespace report {

namespace {

using core::Counter;

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";

void lineEnd(ReportOutput& out) { out.putText("\r\n"); }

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

// A count in a 4-byte field, written over the field's four bytes: its short form cut to 4
// bytes and filled with blanks, with no " +++" mark (the starts, exits, movers and reject).
void fillCount4(char* cell, std::uint64_t count) {
  if (count < common::SmallCountForms::kCount) {
    std::memcpy(cell, common::kSmallCountForms.cell[count].data(), 4);
    return;
  }
  const common::NumberText form = common::countText(count);
  const std::string_view text = form.view();
  const std::size_t shown = std::min<std::size_t>(4, text.size());
  std::memcpy(cell, text.data(), shown);
  std::memset(cell + shown, ' ', 4 - shown);
}

// The cell of a row's count: below 1000 its short form, from 1000 on the mark " +++" (as
// countField gives them), chosen without a branch.
const char* markedCell(std::uint64_t count) {
  static constexpr char kMarked[4] = {' ', '+', '+', '+'};
  return count < common::SmallCountForms::kCount ? common::kSmallCountForms.cell[count].data()
                                                 : kMarked;
}

// The cells of a row of `size` counts (15 or 19), one after another; unrolled, so that a
// cell costs little more than its look-up and its store.
void fillMarkedRow(char* cells, const std::uint64_t* counts, std::size_t size) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < size; ++i) std::memcpy(cells + 4 * i, markedCell(counts[i]), 4);
}

// A 7-byte field that is blank already: the text cut to 7 bytes.
void fillField7(char* cell, std::string_view text) {
  std::memcpy(cell, text.data(), std::min<std::size_t>(7, text.size()));
}
// A count in a 7-byte field that is blank already, and a whole number of points or bytes.
void fillCount7(char* cell, std::uint64_t count) {
  if (count < common::SmallCountForms::kCount) {
    std::memcpy(cell, common::kSmallCountForms.cell[count].data(), 4);
    return;
  }
  fillField7(cell, common::countText(count));
}
void fillWhole7(char* cell, std::int64_t value) {
  if (value >= 0 && static_cast<std::uint64_t>(value) < common::SmallCountForms::kCount) {
    std::memcpy(cell, common::kSmallCountForms.cell[static_cast<std::size_t>(value)].data(), 4);
    return;
  }
  fillField7(cell, common::wholeText(value));
}

// Report text laid out once: its words, each field a run of blanks, and where each field
// starts, in order. It is written as it stands, then each field's text over its blanks.
struct Layout {
  std::string text;
  std::vector<std::uint16_t> fields;

  void words(std::string_view more) { text += more; }
  std::uint16_t field(std::size_t width) {
    const auto at = static_cast<std::uint16_t>(text.size());
    fields.push_back(at);
    text.append(width, ' ');
    return at;
  }
};

// What every thing section of one group holds whatever the map: from the skill heading
// to the end of the health and armor line, and where each count goes. A section is one
// copy of it with its counts written into their fields.
struct SectionBody {
  // A row's count fields side by side, for counters that follow one another in the table as
  // the labels do in the row.
  struct Row {
    std::uint16_t at;
    std::uint8_t first;  // the first counter's index
    std::uint8_t size;
  };
  Layout layout;
  std::array<std::uint16_t, kStartsLine.size()> startsAt{};  // the field of each start
  std::array<Row, kRows.size()> rows{};
  std::uint16_t healthAt = 0;  // the 7-byte fields of the health and armor points
  std::uint16_t armorAt = 0;
};

SectionBody formSectionBody(std::string_view skillHeading) {
  SectionBody body;
  Layout& layout = body.layout;
  const auto line = [&layout](std::string_view words) {
    layout.words(words);
    layout.words("\r\n");
  };

  layout.words("\r\n");
  line(skillHeading);
  line(core::sectionHeading(core::Section::Starts));
  for (std::size_t s = 0; s < kStartsLine.size(); ++s) {
    layout.words(kStartsLine[s].text);
    body.startsAt[s] = layout.field(4);
  }
  layout.words(kCrLfCrLf);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    line(core::sectionHeading(kRows[r]));
    line(core::labelLine(kRows[r]));
    const std::span<const core::CountedThing> things = core::thingsIn(kRows[r]);
    const auto first = static_cast<std::uint8_t>(things.front().counter);
    body.rows[r] = {layout.field(4), first, static_cast<std::uint8_t>(things.size())};
    for (std::size_t k = 1; k < things.size(); ++k) {
      assert(static_cast<std::size_t>(things[k].counter) == first + k);
      layout.field(4);
    }
    layout.words(kCrLfCrLf);
  }
  // "HEALTH IN % = " and "    ARMOR IN % = ", each followed by its points in a 7-byte field.
  layout.words("HEALTH IN % = ");
  body.healthAt = layout.field(7);
  layout.words("    ARMOR IN % = ");
  body.armorAt = layout.field(7);
  layout.words("\r\n");
  assert(layout.fields.size() == core::kCounterCount + 2);
  return body;
}

const SectionBody& sectionBody(int group) {
  static const std::array<SectionBody, 3> kBodies{formSectionBody(kSkillHeadings[0]),
                                                  formSectionBody(kSkillHeadings[1]),
                                                  formSectionBody(kSkillHeadings[2])};
  return kBodies[static_cast<std::size_t>(group - 1)];
}

// The counts of the exits, movers and reject lines are 4-byte fields, but the movers' count
// and the reject size are 7-byte ones.
Layout formExitsLine() {
  Layout line;
  line.words("EXITS : ");
  line.field(4);
  line.words("     SECRET EXITS : ");
  line.field(4);
  line.words("     CRUSHERS : ");
  line.field(4);
  line.words("     TELEPORTERS : ");
  line.field(4);
  line.words("\r\n");
  return line;
}

Layout formMoversLine() {
  Layout line;
  line.words("MOVERS : ");
  line.field(7);
  line.words("      LEVEL SECRETS : ");
  line.field(4);
  line.words("      DAMAGE AREAS : ");
  line.field(4);
  line.words("\r\n");
  return line;
}

Layout formRejectLine() {
  Layout line;
  line.words("REJECT HAS  ");
  line.field(7);
  line.words(" BYTES\r\n");
  return line;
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

SectionHeading::SectionHeading(std::string_view bareWadName, core::Multiplayer multiplayer,
                               std::string_view mapHeading) {
  formNameLine(bareWadName, multiplayer);
  text_ += mapHeading;
}

void SectionHeading::form(std::string_view bareWadName, core::Multiplayer multiplayer,
                          const core::MapTexts& texts, float mapNumber) {
  formNameLine(bareWadName, multiplayer);
  core::appendMapHeading(text_, texts, mapNumber);
}

void SectionHeading::formNameLine(std::string_view bareWadName, core::Multiplayer multiplayer) {
  text_.assign(multiplayer == core::Multiplayer::Include ? "\r\n* " : "\r\n");
  text_.append(bareWadName).append("\r\n");
}

void writeThingSection(ReportOutput& out, const SectionHeading& heading, int group,
                       const core::ThingTally& tally) {
  out.putText(heading.text());

  const SectionBody& body = sectionBody(group);
  char* const section = out.putTemplate(body.layout.text);
  // Starts are written as they are, with no " +++" mark.
  for (std::size_t s = 0; s < kStartsLine.size(); ++s)
    fillCount4(section + body.startsAt[s], tally[kStartsLine[s].counter]);
  for (const SectionBody::Row& row : body.rows)
    fillMarkedRow(section + row.at, tally.counts.data() + row.first, row.size);
  fillWhole7(section + body.healthAt, core::healthPoints(tally));
  fillWhole7(section + body.armorAt, core::armorPoints(tally));
}

void writeExitsLine(ReportOutput& out, const core::LineTally& lines) {
  static const Layout kLine = formExitsLine();
  char* const line = out.putTemplate(kLine.text);
  fillCount4(line + kLine.fields[0], lines.exits);
  fillCount4(line + kLine.fields[1], lines.secretExits);
  fillCount4(line + kLine.fields[2], lines.crushers);
  fillCount4(line + kLine.fields[3], lines.teleporters);
}

void writeMoversLine(ReportOutput& out, const core::SectorTally& sectors) {
  static const Layout kLine = formMoversLine();
  char* const line = out.putTemplate(kLine.text);
  fillCount7(line + kLine.fields[0], sectors.movers);
  fillCount4(line + kLine.fields[1], sectors.levelSecrets);
  fillCount4(line + kLine.fields[2], sectors.damageAreas);
}

void writeRejectLine(ReportOutput& out, std::uint64_t rejectSize) {
  static const Layout kLine = formRejectLine();
  char* const line = out.putTemplate(kLine.text);
  fillWhole7(line + kLine.fields[0], static_cast<std::int64_t>(rejectSize));
}

}  // namespace report
