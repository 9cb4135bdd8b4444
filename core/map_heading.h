#pragma once
// The map heading of a THINGS lump (" E1M1", " MAP01", " E1M1 MAP01" or nothing), which the
// report's thing sections and screen summary show and the census's map column holds.

#include <string>

#include "common/text/number_text.h"
#include "core/wad.h"

namespace core {

// The signed short forms of the three MapId numbers, formed once per THINGS lump.
struct MapTexts {
  common::NumberText episode;
  common::NumberText map;
  common::NumberText mapNumber;
};
MapTexts mapTexts(const MapId& mapId);

// " ExMy" when the episode text does not end in "0", then " MAPxx" when the map number is
// not 0; both, one or neither.
std::string mapHeading(const MapTexts& texts, float mapNumber);
// The same heading added to the end of `out`.
void appendMapHeading(std::string& out, const MapTexts& texts, float mapNumber);

}  // namespace core
