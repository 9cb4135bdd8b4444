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
#include "core/map_heading.h"
#include "core/things.h"
#include "core/wad.h"
#include "report/report_writer.h"

namespace report {

// A count of the MONSTERS, AMMO or OTHER rows: its short form, or " +++" from 1000 on.
common::NumberText countField(std::uint64_t count);

// What every thing section of one THINGS lump shares, its first three lines, formed once for
// all of them: a line end, "* " when multiplayer objects are included, the bare WAD name, a
// line end and the map heading (core::mapHeading), whose line end the section's body writes.
class SectionHeading {
 public:
  SectionHeading() = default;
  SectionHeading(std::string_view bareWadName, core::Multiplayer multiplayer,
                 std::string_view mapHeading);
  // Formed for another lump, in the room of the last one's.
  void form(std::string_view bareWadName, core::Multiplayer multiplayer,
            const core::MapTexts& texts, float mapNumber);
  std::string_view text() const { return text_; }

 private:
  void formNameLine(std::string_view bareWadName, core::Multiplayer multiplayer);
  std::string text_;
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
