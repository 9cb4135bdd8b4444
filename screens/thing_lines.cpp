#include "screens/thing_lines.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace screens {

namespace {

using core::Counter;

// Kept as it is: the screens say "smart-meister", where the viewer's skill menu says
// "smite-meister" and the report program's menu "Smartmeister"; and they have two blanks
// after the colon where the report's heading of group 3 has one.
constexpr std::array<std::string_view, 3> kSkillLines{
    "SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us",
    "SKILL:  bringest them oneth",
    "SKILL:  thou art a smart-meister AND black plague possesses thee",
};

// A text of the starts line held in a slot of fixed size, so that it is copied as the whole
// slot (a copy of known size) and only its first `size` bytes count.
struct StartItem {
  static constexpr std::size_t kSlot = 24;
  constexpr StartItem(std::string_view item, Counter itemCounter)
      : size(item.size()), counter(itemCounter) {
    for (std::size_t i = 0; i < item.size() && i < kSlot; ++i) slot[i] = item[i];
  }
  std::string_view text() const { return {slot.data(), size}; }

  std::array<char, kSlot> slot{};
  std::size_t size;
  Counter counter;
};
// Kept as it is: no colon after DEATHMATCH STARTS, where the report has one.
constexpr std::array<StartItem, 5> kStartsLine{{
    {" COOP STARTS: 1: ", Counter::Coop1},
    {" 2: ", Counter::Coop2},
    {" 3: ", Counter::Coop3},
    {" 4: ", Counter::Coop4},
    {" DEATHMATCH STARTS ", Counter::Deathmatch},
}};
static_assert([] {
  for (const StartItem& item : kStartsLine)
    if (item.size > StartItem::kSlot) return false;
  return true;
}());

}  // namespace

std::string_view skillLine(int group) { return kSkillLines[static_cast<std::size_t>(group - 1)]; }

void printStarts(common::PrintedLines& lines, const core::ThingTally& tally) {
  lines.print(core::sectionHeading(core::Section::Starts), true);
  // The starts line nearly always fits in its row, and is then its items side by side.
  char line[kStartsLine.size() * 48];  // each slot 24 bytes, each count at most 25
  std::size_t size = 0;
  for (const StartItem& item : kStartsLine) {
    std::memcpy(line + size, item.slot.data(), StartItem::kSlot);
    size += item.size;
    size += common::putCountItem(tally[item.counter], line + size);
  }
  if (size <= static_cast<std::size_t>(common::PrintedLines::kColumns)) {
    lines.print(std::string_view(line, size), true);
    return;
  }
  for (const StartItem& item : kStartsLine) {
    lines.print(item.text(), false);
    lines.printCount(tally[item.counter], &item == &kStartsLine.back());
  }
}

common::FixedRows countRowLead(std::string_view before, std::string_view heading,
                               std::string_view labels) {
  std::string lead;
  lead.reserve(before.size() + heading.size() + labels.size() + 2);
  lead.append(before).append(heading).append("\n").append(labels).append("\n");
  return common::FixedRows(std::move(lead));
}

}  // namespace screens
