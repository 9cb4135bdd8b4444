#pragma once
// The lines of a SkillGroup's screen that the report program's screen summary and the
// viewer's group screen show alike. Their count rows differ: the summary has labels and an
// order of its own.

#include <cstddef>
#include <span>
#include <string_view>

#include "common/screen/printed_lines.h"
#include "core/things.h"

namespace screens {

// "SKILL:  bringest them oneth" for group 2 (1 to 3): two blanks after the colon.
std::string_view skillLine(int group);

// "STARTS", then the starts line, each start a printed count of the tally's counters.
void layOutStarts(common::BlockLayout& block);

// A row's heading and its line of labels, each with its line end, then its counts from the
// tally's `counters` (at most 20).
void layOutCountRow(common::BlockLayout& block, std::string_view heading, std::string_view labels,
                    std::span<const std::size_t> counters);

}  // namespace screens
