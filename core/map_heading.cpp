#include "core/map_heading.h"

#include <algorithm>
#include <string_view>

#include "common/text/number_text.h"

namespace core {

namespace {

// The last character of a text, or none of an empty one.
std::string_view lastOf(std::string_view text) {
  return text.empty() ? text : text.substr(text.size() - 1);
}

}  // namespace

MapTexts mapTexts(const MapId& mapId) {
  return {common::shortForm(mapId.episode), common::shortForm(mapId.map),
          common::shortForm(mapId.mapNumber)};
}

std::string mapHeading(const MapTexts& texts, float mapNumber) {
  std::string heading;
  const std::string_view episode = lastOf(texts.episode);
  if (episode != "0") {
    heading += " E";
    heading += episode;
    heading += "M";
    heading += lastOf(texts.map);
  }
  if (mapNumber != 0) {
    heading += " MAP";
    // From 10 on, the second character of the text (its first digit, behind the sign).
    const std::string_view number = texts.mapNumber;
    heading += mapNumber >= 10 ? number.substr(std::min<std::size_t>(1, number.size()), 1) : "0";
    heading += lastOf(number);
  }
  return heading;
}

}  // namespace core
