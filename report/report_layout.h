#pragma once
// The report's text: the map heading and thing sections of a THINGS lump, and the exits,
// movers and reject lines, written into a ReportOutput. Their words are laid out once with
// every field blank; each piece is a copy of its layout with its counts written over their
// fields.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/number_text.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "report/report_writer.h"

namespace report {

// A count of the MONSTERS, AMMO or OTHER rows: its short form, or " +++" from 1000 on.
common::NumberText countField(std::uint64_t count);

// What every thing section of one THINGS lump shares.
struct SectionHeading {
  std::string_view bareWadName;
  core::Multiplayer multiplayer = core::Multiplayer::Exclude;
  std::string mapHeading;  // line 3 of each section (core::mapHeading)
};

// The line ends in front of a THINGS lump's sections: three more for the first THINGS
// lump of a WAD.
void writeThingsLeadIn(ReportOutput& out, bool firstOfWad);
// The thing section of one SkillGroup (1 to 3).
void writeThingSection(ReportOutput& out, const SectionHeading& heading, int group,
                       const core::ThingTally& tally);

void writeExitsLine(ReportOutput& out, const core::LineTally& lines);       // 81 bytes
void writeMoversLine(ReportOutput& out, const core::SectorTally& sectors);  // 69 bytes
void writeRejectLine(ReportOutput& out, std::uint64_t rejectSize);          // 27 bytes

}  // namespace report
