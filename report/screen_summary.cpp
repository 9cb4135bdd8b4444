#include "report/screen_summary.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/text/strings.h"
#include "screens/thing_lines.h"

namespace report {

namespace {

using common::LineEnd;
using core::Counter;
using core::Section;

// A column of the summary: its label, and the counter it shows (none for FB).
struct Column {
  std::string_view label;
  std::optional<Counter> counter;
};

// Kept as it is: the summary is no copy of the report. It has labels of its own (GRL for
// FGR, GLL for NGO, GGL for NGG, SSH for SIL, MUR for MYU, TOR for TCH, MOV for EGG, TIB for
// BOM, TOM for TOP), an order of its own, a column FB that no thing type feeds, and no keys.
// A counter added to the table shows here only when it is added to these lists.
// clang-format off
constexpr std::array<Column, 15> kMonsterColumns{{
    {"GAR", Counter::GAR}, {"GRL", Counter::FGR}, {"GOL", Counter::GOL}, {"GLL", Counter::NGO},
    {"GGH", Counter::GGH}, {"GGL", Counter::NGG}, {"UW",  Counter::UW},  {"UWG", Counter::UWG},
    {"SCL", Counter::SCL}, {"OPH", Counter::OPH}, {"DIS", Counter::DIS}, {"IL",  Counter::IL},
    {"WER", Counter::WER}, {"MAU", Counter::MAU}, {"DSP", Counter::DSP},
}};
constexpr std::array<Column, 19> kAmmoColumns{{
    {"GAU", Counter::GAU}, {"ECB", Counter::ECB}, {"DCL", Counter::DCL}, {"PXR", Counter::PXR},
    {"HLS", Counter::HLS}, {"FMC", Counter::FMC}, {"WCR", Counter::WCR}, {"ECA", Counter::ECA},
    {"COB", Counter::COB}, {"FLB", Counter::FLB}, {"LRS", Counter::LRS}, {"MSP", Counter::MSP},
    {"CGE", Counter::CGE}, {"ECQ", Counter::ECQ}, {"EOB", Counter::EOB}, {"IOB", Counter::IOB},
    {"GRS", Counter::GRS}, {"PMS", Counter::PMS}, {"BGH", Counter::BGH},
}};
constexpr std::array<Column, 17> kOtherColumns{{
    {"CRV", Counter::CRV}, {"QFL", Counter::QFL}, {"SSH", Counter::SIL}, {"ENS", Counter::ENS},
    {"RIN", Counter::RIN}, {"SSP", Counter::SSP}, {"MUR", Counter::MYU}, {"MAP", Counter::MAP},
    {"TOR", Counter::TCH}, {"MOV", Counter::EGG}, {"TIB", Counter::BOM}, {"WOW", Counter::WOW},
    {"TOM", Counter::TOP}, {"FB",  std::nullopt}, {"CAO", Counter::CAO}, {"SPO", Counter::SPO},
    {"SSS", Counter::SSS},
}};
// clang-format on

// A row holds at most 20 values, the width of the screen.
static_assert(kMonsterColumns.size() <= 20 && kAmmoColumns.size() <= 20 &&
              kOtherColumns.size() <= 20);

struct Row {
  Section section;
  std::span<const Column> columns;
};
constexpr std::array<Row, 3> kRows{{
    {Section::Monsters, kMonsterColumns},
    {Section::Ammo, kAmmoColumns},
    {Section::Other, kOtherColumns},
}};

// The label lines of the rows, built once:
//   " GAR GRL GOL GLL GGH GGL UW  UWG SCL OPH DIS IL  WER MAU DSP"
//   " GAU ECB DCL PXR HLS FMC WCR ECA COB FLB LRS MSP CGE ECQ EOB IOB GRS PMS BGH"
//   " CRV QFL SSH ENS RIN SSP MUR MAP TOR MOV TIB WOW TOM FB  CAO SPO SSS"
std::string_view labelLine(std::size_t row) {
  static const std::array<std::string, kRows.size()> kLines = [] {
    std::array<std::string, kRows.size()> lines;
    for (std::size_t r = 0; r < kRows.size(); ++r) {
      for (const Column& column : kRows[r].columns) core::appendLabel(lines[r], column.label);
    }
    return lines;
  }();
  return kLines[row];
}

// Value i of a row stands in column 4i + 1 and shows only the last four characters of
// its short form, so a five-digit count loses its first digit.
void showRow(common::Console& console, std::span<const Column> columns,
             const core::ThingTally& tally) {
  std::array<std::uint64_t, 20> values{};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    values[i] = columns[i].counter ? tally[*columns[i].counter] : tally.fb;
  }
  console.printCountRow(std::span(values).first(columns.size()));
}

}  // namespace

void showSummaryOpening(common::Console& console) {
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
}

void showGroupSummary(common::Console& console, const core::MapTexts& texts,
                      core::Multiplayer multiplayer, int group, const core::ThingTally& tally) {
  if (multiplayer == core::Multiplayer::Include)
    console.printPlain("MULTIPLAYER ITEMS BEING PROCESSED", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);

  // Kept as it is: the summary always shows both map forms, whatever the map is, and only
  // the last digit of the episode and the map.
  std::string heading = "E";
  heading += common::rightPart(texts.episode, 1);
  heading += "M";
  heading += common::rightPart(texts.map, 1);
  heading += "   MAP";
  heading += common::rightPart(texts.mapNumber, 2);
  heading += "   ";
  heading += screens::skillLine(group);
  console.printPlain(heading, LineEnd::Yes);
  console.printText("", LineEnd::Yes);

  screens::showStarts(console, tally);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    console.printText("", LineEnd::Yes);
    console.printPlain(core::sectionHeading(kRows[r].section), LineEnd::Yes);
    console.printPlain(labelLine(r), LineEnd::Yes);
    showRow(console, kRows[r].columns, tally);
  }
}

}  // namespace report
