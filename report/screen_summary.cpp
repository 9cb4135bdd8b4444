#include "report/screen_summary.h"

#include <array>
#include <cstddef>
#include <string>

#include "common/text/number_text.h"
#include "common/text/strings.h"

namespace report {

namespace {

using common::LineEnd;
using core::Counter;

// The FB column has no counter of its own in the tally's table.
enum class Shown { Counter, FB };
struct Column {
  Shown shown;
  Counter counter;
};
constexpr Column of(Counter counter) { return {Shown::Counter, counter}; }

constexpr std::array kMonsterColumns{
    of(Counter::GAR), of(Counter::FGR), of(Counter::GOL), of(Counter::NGO), of(Counter::GGH),
    of(Counter::NGG), of(Counter::UW),  of(Counter::UWG), of(Counter::SCL), of(Counter::OPH),
    of(Counter::DIS), of(Counter::IL),  of(Counter::WER), of(Counter::MAU), of(Counter::DSP)};
constexpr std::array kAmmoColumns{
    of(Counter::GAU), of(Counter::ECB), of(Counter::DCL), of(Counter::PXR), of(Counter::HLS),
    of(Counter::FMC), of(Counter::WCR), of(Counter::ECA), of(Counter::COB), of(Counter::FLB),
    of(Counter::LRS), of(Counter::MSP), of(Counter::CGE), of(Counter::ECQ), of(Counter::EOB),
    of(Counter::IOB), of(Counter::GRS), of(Counter::PMS), of(Counter::BGH)};
// The keys are not shown here.
constexpr std::array kOtherColumns{
    of(Counter::CRV), of(Counter::QFL), of(Counter::SIL), of(Counter::ENS), of(Counter::RIN),
    of(Counter::SSP), of(Counter::MYU), of(Counter::MAP), of(Counter::TCH), of(Counter::EGG),
    of(Counter::BOM), of(Counter::WOW), of(Counter::TOP), Column{Shown::FB, Counter::CRV},
    of(Counter::CAO), of(Counter::SPO), of(Counter::SSS)};

constexpr std::string_view kSkillWords[3] = {
    "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us",
    "SKILL:  bringest them oneth",
    "SKILL:  thou art a smart-meister AND black plague possesses thee"};

// Value i of a row stands in column 4i + 1 and shows only the last four characters of
// its short form, so a five-digit count loses its first digit.
template <std::size_t N>
void showRow(common::Console& console, const std::array<Column, N>& columns,
             const core::ThingTally& tally) {
  std::array<std::uint64_t, N> values{};
  for (std::size_t i = 0; i < N; ++i)
    values[i] = columns[i].shown == Shown::FB ? tally.fb : tally[columns[i].counter];
  console.printCountRow(values);
}

}  // namespace

void showSummaryOpening(common::Console& console) {
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
}

void showGroupSummary(common::Console& console, const MapTexts& texts,
                      core::Multiplayer multiplayer, int group, const core::ThingTally& tally) {
  if (multiplayer == core::Multiplayer::Include)
    console.printText("MULTIPLAYER ITEMS BEING PROCESSED", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);

  // The summary always shows both map forms, whatever the map is.
  std::string heading = "E";
  heading += common::rightPart(texts.episode, 1);
  heading += "M";
  heading += common::rightPart(texts.map, 1);
  heading += "   MAP";
  heading += common::rightPart(texts.mapNumber, 2);
  heading += "   ";
  heading += kSkillWords[group - 1];
  console.printText(heading, LineEnd::Yes);
  console.printText("", LineEnd::Yes);

  console.printText("STARTS", LineEnd::Yes);
  console.printText(" COOP STARTS: 1: ", LineEnd::No);
  console.printCount(tally[Counter::Coop1], LineEnd::No);
  console.printText(" 2: ", LineEnd::No);
  console.printCount(tally[Counter::Coop2], LineEnd::No);
  console.printText(" 3: ", LineEnd::No);
  console.printCount(tally[Counter::Coop3], LineEnd::No);
  console.printText(" 4: ", LineEnd::No);
  console.printCount(tally[Counter::Coop4], LineEnd::No);
  console.printText(" DEATHMATCH STARTS ", LineEnd::No);
  console.printCount(tally[Counter::Deathmatch], LineEnd::Yes);
  console.printText("", LineEnd::Yes);

  console.printText("MONSTERS", LineEnd::Yes);
  console.printText(" GAR GRL GOL GLL GGH GGL UW  UWG SCL OPH DIS IL  WER MAU DSP", LineEnd::Yes);
  showRow(console, kMonsterColumns, tally);
  console.printText("", LineEnd::Yes);

  console.printText("AMMO", LineEnd::Yes);
  console.printText(
      " GAU ECB DCL PXR HLS FMC WCR ECA COB FLB LRS MSP CGE ECQ EOB IOB GRS PMS BGH",
      LineEnd::Yes);
  showRow(console, kAmmoColumns, tally);
  console.printText("", LineEnd::Yes);

  console.printText("OTHER", LineEnd::Yes);
  console.printText(" CRV QFL SSH ENS RIN SSP MUR MAP TOR MOV TIB WOW TOM FB  CAO SPO SSS",
                    LineEnd::Yes);
  showRow(console, kOtherColumns, tally);
}

}  // namespace report
