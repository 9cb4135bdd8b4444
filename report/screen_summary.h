#pragma once
// The on-screen summary of each reported SkillGroup: its own labels and column order,
// not a copy of the report.

#include "common/console/console.h"
#include "core/map_heading.h"
#include "core/things.h"

namespace report {

// Once per THINGS lump, when the report has been opened: two empty lines.
void showSummaryOpening(common::Console& console);

// The summary of one SkillGroup (1 to 3).
void showGroupSummary(common::Console& console, const core::MapTexts& texts,
                      core::Multiplayer multiplayer, int group, const core::ThingTally& tally);

}  // namespace report
