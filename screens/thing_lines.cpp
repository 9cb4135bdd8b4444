#include "screens/thing_lines.h"

#include <array>
#include <cstddef>
#include <string_view>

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

// Kept as it is: no colon after DEATHMATCH STARTS, where the report has one.
struct StartItem {
  std::string_view text;
  Counter counter;
};
constexpr std::array<StartItem, 5> kStartsLine{{
    {" COOP STARTS: 1: ", Counter::Coop1},
    {" 2: ", Counter::Coop2},
    {" 3: ", Counter::Coop3},
    {" 4: ", Counter::Coop4},
    {" DEATHMATCH STARTS ", Counter::Deathmatch},
}};

}  // namespace

std::string_view skillLine(int group) { return kSkillLines[static_cast<std::size_t>(group - 1)]; }

void layOutStarts(common::BlockLayout& block) {
  block.text(core::sectionHeading(core::Section::Starts));
  block.text("\n");
  for (const StartItem& item : kStartsLine) {
    block.text(item.text);
    block.count(static_cast<std::size_t>(item.counter));
  }
  block.text("\n");
}

void layOutCountRow(common::BlockLayout& block, std::string_view heading, std::string_view labels,
                    std::span<const std::size_t> counters) {
  block.text(heading);
  block.text("\n");
  block.text(labels);
  block.text("\n");
  block.countRow(counters);
}

}  // namespace screens
