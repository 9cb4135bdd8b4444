#pragma once
// The map heading of a THINGS lump (" E1M1", " MAP01", " E1M1 MAP01" or nothing), which the
// report's thing sections and screen summary show and the census's map column holds.

#include <string>

#include "core/wad.h"

namespace core {

// The signed short forms of the three MapId numbers, formed once per THINGS lump.
struct MapTexts {
  std::string episode;
  std::string map;
  std::string mapNumber;
};
MapTexts mapTexts(const MapId& mapId);

// " ExMy" when the episode text does not end in "0", then " MAPxx" when the map number is
// not 0; both, one or neither.
std::string mapHeading(const MapTexts& texts, float mapNumber);

}  // namespace core
