#pragma once
// The report's text: the map heading and thing sections of a THINGS lump, and the exits,
// movers and reject lines. Everything is written into a ReportOutput, field by field.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/number_text.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "report/report_writer.h"

namespace report {

// The signed short forms of the three MapId numbers, formed once per THINGS lump.
struct MapTexts {
  std::string episode;
  std::string map;
  std::string mapNumber;
};
MapTexts mapTexts(const core::MapId& mapId);

// Line 3 of a thing section: " ExMy" when the episode text does not end in "0", then
// " MAPxx" when the map number is not 0; both, one or neither.
std::string mapHeading(const MapTexts& texts, float mapNumber);

// A count of the MONSTERS, AMMO or OTHER rows: its short form, or " +++" from 1000 on.
common::NumberText countField(std::uint64_t count);

// What every thing section of one THINGS lump shares.
struct SectionHeading {
  std::string_view bareWadName;
  core::Multiplayer multiplayer = core::Multiplayer::Exclude;
  std::string mapHeading;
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
