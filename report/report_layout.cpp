#include "report/report_layout.h"

#include <array>

#include "common/text/number_text.h"
#include "common/text/strings.h"

namespace report {

namespace {

using core::Counter;

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";
constexpr std::string_view kSevenBlanks = "       ";

void lineEnd(ReportOutput& out) { out.putText("\r\n"); }

// A 7-byte or 13-byte field and its step.
void putStep(ReportOutput& out, std::size_t width, std::string_view text, std::uint64_t step) {
  out.putField(width, text);
  out.advanceReport(step);
}

// The skill headings, in the 4-byte (and 1-byte) pieces they were laid out in.
void writeSkillHeading(ReportOutput& out, int group) {
  switch (group) {
    case 1:
      out.putText("SKIL" "L:  " "thou" " nee" "deth" " a w" "et-n" "urse" " AND" " yel" "lowb"
                  "elli" "es-r" "-us ");
      break;
    case 2:
      out.putText("SKIL" "L:  " "brin" "gest" " the" "m on" "e" "t" "h");
      break;
    default:
      out.putText("SKIL" "L: t" "hou " "art " "a sm" "art-" "meis" "ter " "AND " " bla" "ck p"
                  "lagu" "e po" "sses" "ses " "thee");
      break;
  }
}

constexpr std::array kMonsterRow{Counter::GAR, Counter::FGR, Counter::GOL, Counter::NGO,
                                 Counter::GGH, Counter::NGG, Counter::UW,  Counter::UWG,
                                 Counter::SCL, Counter::WER, Counter::DIS, Counter::OPH,
                                 Counter::IL,  Counter::MAU, Counter::DSP};
constexpr std::array kAmmoRow{Counter::GAU, Counter::ECB, Counter::DCL, Counter::HLS,
                              Counter::PXR, Counter::FMC, Counter::WCR, Counter::ECA,
                              Counter::COB, Counter::LRS, Counter::FLB, Counter::MSP,
                              Counter::CGE, Counter::ECQ, Counter::EOB, Counter::GRS,
                              Counter::IOB, Counter::PMS, Counter::BGH};
constexpr std::array kOtherRow{Counter::CRV, Counter::QFL, Counter::MYU, Counter::SIL,
                               Counter::ENS, Counter::TCH, Counter::MAP, Counter::SSP,
                               Counter::TOP, Counter::RIN, Counter::WOW, Counter::CAO,
                               Counter::EGG, Counter::BOM, Counter::SPO, Counter::SSS,
                               Counter::YKE, Counter::GKE, Counter::BKE};

// The labels of a row, one 4-byte field each.
constexpr std::string_view kMonsterLabels =
    " GAR" " FGR" " GOL" " NGO" " GGH" " NGG" " UW " " UWG" " SCL" " WER" " DIS" " OPH" " IL "
    " MAU" " DSP";
constexpr std::string_view kAmmoLabels =
    " GAU" " ECB" " DCL" " HLS" " PXR" " FMC" " WCR" " ECA" " COB" " LRS" " FLB" " MSP" " CGE"
    " ECQ" " EOB" " GRS" " IOB" " PMS" " BGH";
constexpr std::string_view kOtherLabels =
    " CRV" " QFL" " MYU" " SIL" " ENS" " TCH" " MAP" " SSP" " TOP" " RIN" " WOW" " CAO" " EGG"
    " BOM" " SPO" " SSS" " YKE" " GKE" " BKE";

template <std::size_t N>
void writeRow(ReportOutput& out, std::string_view labels, const std::array<Counter, N>& counters,
              const core::ThingTally& tally) {
  out.putText(labels);
  lineEnd(out);
  for (Counter counter : counters) out.put4(countField(tally[counter]));
}

}  // namespace

MapTexts mapTexts(const core::MapId& mapId) {
  return {common::shortForm(mapId.episode), common::shortForm(mapId.map),
          common::shortForm(mapId.mapNumber)};
}

std::string mapHeading(const MapTexts& texts, float mapNumber) {
  std::string heading;
  if (common::rightPart(texts.episode, 1) != "0") {
    heading += " E";
    heading += common::rightPart(texts.episode, 1);
    heading += "M";
    heading += common::rightPart(texts.map, 1);
  }
  if (mapNumber != 0) {
    heading += " MAP";
    heading += mapNumber >= 10 ? common::middlePart(texts.mapNumber, 2, 1) : std::string("0");
    heading += common::rightPart(texts.mapNumber, 1);
  }
  return heading;
}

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
  if (heading.multiplayer == core::Multiplayer::Include) out.putText("*" " ");
  out.putText(heading.bareWadName);
  lineEnd(out);
  out.putText(heading.mapHeading);
  lineEnd(out);
  writeSkillHeading(out, group);
  lineEnd(out);

  out.putText("STAR" "T" "S");
  lineEnd(out);
  // Start counts go into their fields as they are, with no " +++" mark.
  out.putText(" " "COOP" " STA" "RTS:" " 1: ");
  out.put4(common::countText(tally[Counter::Coop1]));
  out.put4(" 2: ");
  out.put4(common::countText(tally[Counter::Coop2]));
  out.put4(" 3: ");
  out.put4(common::countText(tally[Counter::Coop3]));
  out.put4(" 4: ");
  out.put4(common::countText(tally[Counter::Coop4]));
  out.putText(" DEA" "THMA" "TCH " "STAR" "TS: ");
  out.put4(common::countText(tally[Counter::Deathmatch]));
  out.put4(kCrLfCrLf);

  out.putText("MONS" "TERS");
  lineEnd(out);
  writeRow(out, kMonsterLabels, kMonsterRow, tally);
  out.put4(kCrLfCrLf);

  out.put4("AMMO");
  lineEnd(out);
  writeRow(out, kAmmoLabels, kAmmoRow, tally);
  out.put4(kCrLfCrLf);

  out.putText("OTHE" "R");
  lineEnd(out);
  writeRow(out, kOtherLabels, kOtherRow, tally);
  out.put4(kCrLfCrLf);

  putStep(out, 13, "HEALTH IN % =", 13);
  out.put1(" ");
  putStep(out, 7, common::shortForm(core::healthPoints(tally)), 7);
  out.put4("    ");
  putStep(out, 13, "ARMOR IN % = ", 13);
  putStep(out, 7, common::shortForm(core::armorPoints(tally)), 7);
  lineEnd(out);
}

void writeExitsLine(ReportOutput& out, const core::LineTally& lines) {
  putStep(out, 7, "EXITS :", 7);
  out.put1(" ");
  out.put4(common::countText(lines.exits));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "SECRET ", 7);
  putStep(out, 7, "EXITS :", 7);
  out.put1(" ");
  out.put4(common::countText(lines.secretExits));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "CRUSHER", 7);
  out.put4("S : ");
  out.put4(common::countText(lines.crushers));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "TELEPOR", 7);
  putStep(out, 7, "TERS : ", 7);
  out.put4(common::countText(lines.teleporters));
  lineEnd(out);
}

void writeMoversLine(ReportOutput& out, const core::SectorTally& sectors) {
  putStep(out, 7, "MOVERS ", 7);
  out.put1(":");
  out.put1(" ");
  putStep(out, 7, common::countText(sectors.movers), 7);
  putStep(out, 7, kSevenBlanks, 6);
  putStep(out, 7, "LEVEL S", 7);
  putStep(out, 7, "ECRETS ", 7);
  out.put1(":");
  out.put1(" ");
  out.put4(common::countText(sectors.levelSecrets));
  putStep(out, 7, kSevenBlanks, 6);
  putStep(out, 7, "DAMAGE ", 7);
  putStep(out, 7, "AREAS :", 7);
  out.put1(" ");
  out.put4(common::countText(sectors.damageAreas));
  lineEnd(out);
}

void writeRejectLine(ReportOutput& out, std::uint64_t rejectSize) {
  out.putText("REJE" "CT H" "AS  ");
  putStep(out, 7, common::shortForm(static_cast<std::int64_t>(rejectSize)), 7);
  out.putText(" BYT" "E" "S");
  lineEnd(out);
}

}  // namespace report
