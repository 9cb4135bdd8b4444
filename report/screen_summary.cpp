#include "report/screen_summary.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

// Where the values of a row come from: the counter of each column, and for FB, which no
// counter feeds, the place behind the counters where the tally's FB stands.
constexpr auto kFbSource = static_cast<std::size_t>(core::kCounterCount);
constexpr std::array<std::size_t, 20> rowSources(std::span<const Column> columns) {
  std::array<std::size_t, 20> sources{};
  for (std::size_t i = 0; i < columns.size(); ++i)
    sources[i] = columns[i].counter ? static_cast<std::size_t>(*columns[i].counter) : kFbSource;
  return sources;
}

// The texts of a summary given with each showing: the last digit of the episode and of the
// map, the last two characters of the map number.
enum Slot : std::size_t { kEpisode, kMap, kMapNumber, kSlots };

// The whole summary of a group, laid out once: the multiplayer line when it is shown, two
// empty lines, the heading, the starts, then each row under a blank line, its heading and
// its labels. Value i of a row stands in column 4i + 1 and shows only the last four
// characters of its short form, so a five-digit count loses its first digit.
common::BlockLayout summaryLayout(core::Multiplayer multiplayer, int group) {
  common::BlockLayout block;
  if (multiplayer == core::Multiplayer::Include) block.text("MULTIPLAYER ITEMS BEING PROCESSED\n");
  block.text("\n\nE");
  block.slot(kEpisode, 1);
  block.text("M");
  block.slot(kMap, 1);
  block.text("   MAP");
  block.slot(kMapNumber, 2);
  block.text("   ");
  block.text(screens::skillLine(group));
  block.text("\n\n");
  screens::layOutStarts(block);
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    block.text("\n");
    const auto sources = rowSources(kRows[r].columns);
    screens::layOutCountRow(block, core::sectionHeading(kRows[r].section), labelLine(r),
                            std::span(sources).first(kRows[r].columns.size()));
  }
  return block;
}

// Formed at the first summary, without and with multiplayer items.
const common::BlockLayout& summaryBlock(core::Multiplayer multiplayer, int group) {
  using Blocks = std::array<common::BlockLayout, 3>;
  const auto blocks = [](core::Multiplayer m) {
    return Blocks{summaryLayout(m, 1), summaryLayout(m, 2), summaryLayout(m, 3)};
  };
  static const std::array<Blocks, 2> kBlocks{blocks(core::Multiplayer::Exclude),
                                             blocks(core::Multiplayer::Include)};
  return kBlocks[multiplayer == core::Multiplayer::Include ? 1 : 0]
                [static_cast<std::size_t>(group - 1)];
}

}  // namespace

void showSummaryOpening(common::Console& console) {
  console.printText("", LineEnd::Yes);
  console.printText("", LineEnd::Yes);
}

void showGroupSummary(common::Console& console, const core::MapTexts& texts,
                      core::Multiplayer multiplayer, int group, const core::ThingTally& tally) {
  // Kept as it is: the summary always shows both map forms, whatever the map is, and only
  // the last digit of the episode and the map.
  std::array<std::string_view, kSlots> slots;
  slots[kEpisode] = texts.episode.right(1);
  slots[kMap] = texts.map.right(1);
  slots[kMapNumber] = texts.mapNumber.right(2);
  std::array<std::uint64_t, kFbSource + 1> counts;
  std::copy(tally.counts.begin(), tally.counts.end(), counts.begin());
  counts[kFbSource] = tally.fb;

  common::PrintedLines& lines = console.linesHere();
  lines.printBlock(summaryBlock(multiplayer, group), {.counts = counts, .texts = slots});
  console.printLines(lines);
}

}  // namespace report
