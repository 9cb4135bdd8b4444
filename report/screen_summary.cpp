#include "report/screen_summary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>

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

// What comes before each row of counts, formed once: a blank line, the row's heading and its
// label line, each with its line end.
const common::FixedRows& rowLead(std::size_t row) {
  static_assert(kRows.size() == 3);
  const auto lead = [](std::size_t r) {
    return screens::countRowLead("\n", core::sectionHeading(kRows[r].section), labelLine(r));
  };
  static const std::array<common::FixedRows, kRows.size()> kLeads{lead(0), lead(1), lead(2)};
  return kLeads[row];
}

// Where the values of a row come from, formed once: the counter of each column, and the
// column of FB, which no counter feeds (none when it is past the row's end).
struct RowSources {
  std::array<std::size_t, 20> counter{};  // the FB column reads counter 0, then FB over it
  std::size_t fbColumn = 20;
};
constexpr RowSources rowSources(std::span<const Column> columns) {
  RowSources sources;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].counter) {
      sources.counter[i] = static_cast<std::size_t>(*columns[i].counter);
    } else {
      sources.fbColumn = i;
    }
  }
  return sources;
}
constexpr std::array<RowSources, 3> kRowSources{
    rowSources(kMonsterColumns), rowSources(kAmmoColumns), rowSources(kOtherColumns)};

// Value i of a row stands in column 4i + 1 and shows only the last four characters of
// its short form, so a five-digit count loses its first digit.
void printRow(common::PrintedLines& lines, std::size_t row, const core::ThingTally& tally) {
  const std::size_t size = kRows[row].columns.size();
  const RowSources& sources = kRowSources[row];
  std::array<std::uint64_t, 20> values;  // only the first `size` are read
  for (std::size_t i = 0; i < size; ++i) values[i] = tally.counts[sources.counter[i]];
  if (sources.fbColumn < size) values[sources.fbColumn] = tally.fb;
  lines.printCountRow(std::span(values).first(size));
}

// The last `count` bytes of a text, all of it when it is shorter.
std::string_view lastChars(std::string_view text, std::size_t count) {
  return text.substr(text.size() - std::min(text.size(), count));
}

}  // namespace

void showSummaryOpening(common::Console& console) {
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
}

// The whole summary of a group is laid out first and printed in one go.
void showGroupSummary(common::Console& console, const core::MapTexts& texts,
                      core::Multiplayer multiplayer, int group, const core::ThingTally& tally) {
  common::PrintedLines& lines = console.linesHere();
  if (multiplayer == core::Multiplayer::Include)
    lines.print("MULTIPLAYER ITEMS BEING PROCESSED", true);
  lines.lineEnd();
  lines.lineEnd();

  // Kept as it is: the summary always shows both map forms, whatever the map is, and only
  // the last digit of the episode and the map.
  const std::string_view episode = lastChars(texts.episode, 1);
  const std::string_view map = lastChars(texts.map, 1);
  const std::string_view mapNumber = lastChars(texts.mapNumber, 2);
  const std::string_view skill = screens::skillLine(group);
  char bytes[160];  // at most 79 of them
  char* end = bytes;
  for (std::string_view part :
       {std::string_view("E"), episode, std::string_view("M"), map, std::string_view("   MAP"),
        mapNumber, std::string_view("   "), skill}) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  const std::string_view heading(bytes, static_cast<std::size_t>(end - bytes));
  lines.print(heading, true);
  lines.lineEnd();

  screens::printStarts(lines, tally);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    lines.printRows(rowLead(r));
    printRow(lines, r, tally);
  }
  console.printLines(lines);
}

}  // namespace report
