#include "core/map_heading.h"

#include "common/text/number_text.h"
#include "common/text/strings.h"

namespace core {

MapTexts mapTexts(const MapId& mapId) {
  return {common::shortForm(mapId.episode), common::shortForm(mapId.map),
          common::shortForm(mapId.mapNumber)};
}

std::string mapHeading(const MapTexts& texts, float mapNumber) {
  std::string heading;
  if (common::rightPart(texts.episode, 1) != "0") {
    heading += " E";
    heading += common::rightPart(texts.episode, 1);
    heading += "M";
    heading += common::rightPart(texts.map, 1);
  }
  if (mapNumber != 0) {
    heading += " MAP";
    heading += mapNumber >= 10 ? common::middlePart(texts.mapNumber, 2, 1) : std::string("0");
    heading += common::rightPart(texts.mapNumber, 1);
  }
  return heading;
}

}  // namespace core
