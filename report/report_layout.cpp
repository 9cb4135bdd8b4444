#include "report/report_layout.h"

#include <array>
#include <initializer_list>

#include "common/number_text.h"
#include "common/strings.h"

namespace report {

namespace {

using core::Counter;

constexpr std::string_view kCrLfCrLf = "\r\n\r\n";
constexpr std::string_view kSevenBlanks = "       ";

void lineEnd(ReportOutput& out) {
  out.put1("\r");
  out.put1("\n");
}

void putEach(ReportOutput& out, std::string_view text) {
  for (char c : text) out.put1(std::string_view(&c, 1));
}

void put4Each(ReportOutput& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.put4(piece);
}

// A 7-byte or 13-byte field and its step.
void putStep(ReportOutput& out, std::size_t width, std::string_view text, std::uint64_t step) {
  out.putField(width, text);
  out.advanceReport(step);
}

// The skill headings are written as the 4-byte (and 1-byte) pieces they were laid out in.
void writeSkillHeading(ReportOutput& out, int group) {
  switch (group) {
    case 1:
      put4Each(out, {"SKIL", "L:  ", "thou", " nee", "deth", " a w", "et-n", "urse", " AND",
                     " yel", "lowb", "elli", "es-r", "-us "});
      break;
    case 2:
      put4Each(out, {"SKIL", "L:  ", "brin", "gest", " the", "m on"});
      out.put1("e");
      out.put1("t");
      out.put1("h");
      break;
    default:
      put4Each(out, {"SKIL", "L: t", "hou ", "art ", "a sm", "art-", "meis", "ter ", "AND ",
                     " bla", "ck p", "lagu", "e po", "sses", "ses ", "thee"});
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

constexpr std::array<std::string_view, 15> kMonsterLabels{
    " GAR", " FGR", " GOL", " NGO", " GGH", " NGG", " UW ", " UWG",
    " SCL", " WER", " DIS", " OPH", " IL ", " MAU", " DSP"};
constexpr std::array<std::string_view, 19> kAmmoLabels{
    " GAU", " ECB", " DCL", " HLS", " PXR", " FMC", " WCR", " ECA", " COB", " LRS",
    " FLB", " MSP", " CGE", " ECQ", " EOB", " GRS", " IOB", " PMS", " BGH"};
constexpr std::array<std::string_view, 19> kOtherLabels{
    " CRV", " QFL", " MYU", " SIL", " ENS", " TCH", " MAP", " SSP", " TOP", " RIN",
    " WOW", " CAO", " EGG", " BOM", " SPO", " SSS", " YKE", " GKE", " BKE"};

template <std::size_t N>
void writeRow(ReportOutput& out, const std::array<std::string_view, N>& labels,
              const std::array<Counter, N>& counters, const core::ThingTally& tally) {
  for (std::string_view label : labels) out.put4(label);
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

std::string countField(std::uint64_t count) {
  return count >= 1000 ? std::string(" +++") : common::countForm(count);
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
  if (heading.multiplayer == core::Multiplayer::Include) {
    out.put1("*");
    out.put1(" ");
  }
  putEach(out, heading.bareWadName);
  lineEnd(out);
  putEach(out, heading.mapHeading);
  lineEnd(out);
  writeSkillHeading(out, group);
  lineEnd(out);

  out.put4("STAR");
  out.put1("T");
  out.put1("S");
  lineEnd(out);
  // Start counts go into their fields as they are, with no " +++" mark.
  out.put1(" ");
  put4Each(out, {"COOP", " STA", "RTS:", " 1: "});
  out.put4(common::countForm(tally[Counter::Coop1]));
  out.put4(" 2: ");
  out.put4(common::countForm(tally[Counter::Coop2]));
  out.put4(" 3: ");
  out.put4(common::countForm(tally[Counter::Coop3]));
  out.put4(" 4: ");
  out.put4(common::countForm(tally[Counter::Coop4]));
  put4Each(out, {" DEA", "THMA", "TCH ", "STAR", "TS: "});
  out.put4(common::countForm(tally[Counter::Deathmatch]));
  out.put4(kCrLfCrLf);

  put4Each(out, {"MONS", "TERS"});
  lineEnd(out);
  writeRow(out, kMonsterLabels, kMonsterRow, tally);
  out.put4(kCrLfCrLf);

  out.put4("AMMO");
  lineEnd(out);
  writeRow(out, kAmmoLabels, kAmmoRow, tally);
  out.put4(kCrLfCrLf);

  out.put4("OTHE");
  out.put1("R");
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
  out.put4(common::countForm(lines.exits));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "SECRET ", 7);
  putStep(out, 7, "EXITS :", 7);
  out.put1(" ");
  out.put4(common::countForm(lines.secretExits));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "CRUSHER", 7);
  out.put4("S : ");
  out.put4(common::countForm(lines.crushers));
  putStep(out, 7, kSevenBlanks, 5);
  putStep(out, 7, "TELEPOR", 7);
  putStep(out, 7, "TERS : ", 7);
  out.put4(common::countForm(lines.teleporters));
  lineEnd(out);
}

void writeMoversLine(ReportOutput& out, const core::SectorTally& sectors) {
  putStep(out, 7, "MOVERS ", 7);
  out.put1(":");
  out.put1(" ");
  putStep(out, 7, common::countForm(sectors.movers), 7);
  putStep(out, 7, kSevenBlanks, 6);
  putStep(out, 7, "LEVEL S", 7);
  putStep(out, 7, "ECRETS ", 7);
  out.put1(":");
  out.put1(" ");
  out.put4(common::countForm(sectors.levelSecrets));
  putStep(out, 7, kSevenBlanks, 6);
  putStep(out, 7, "DAMAGE ", 7);
  putStep(out, 7, "AREAS :", 7);
  out.put1(" ");
  out.put4(common::countForm(sectors.damageAreas));
  lineEnd(out);
}

void writeRejectLine(ReportOutput& out, std::uint64_t rejectSize) {
  put4Each(out, {"REJE", "CT H", "AS  "});
  putStep(out, 7, common::shortForm(static_cast<std::int64_t>(rejectSize)), 7);
  out.put4(" BYT");
  out.put1("E");
  out.put1("S");
  lineEnd(out);
}

}  // namespace report
