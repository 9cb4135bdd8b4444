#pragma once
// The lines of a SkillGroup's screen that the report program's screen summary and the
// viewer's group screen show alike. Their count rows differ: the summary has labels and an
// order of its own.

#include <string_view>

#include "common/screen/printed_lines.h"
#include "core/things.h"

namespace screens {

// "SKILL:  bringest them oneth" for group 2 (1 to 3): two blanks after the colon.
std::string_view skillLine(int group);

// "STARTS", then the starts line, each start a printed number.
void printStarts(common::PrintedLines& lines, const core::ThingTally& tally);

// What stands before a row of counts, formed once: `before`, then the row's heading and its
// line of labels, each with its line end.
common::FixedRows countRowLead(std::string_view before, std::string_view heading,
                               std::string_view labels);

}  // namespace screens
