#include "core/map_heading.h"

#include <algorithm>
#include <string_view>

namespace core {

namespace {

// The last character of a text, or none of an empty one.
std::string_view lastOf(std::string_view text) {
  return text.empty() ? text : text.substr(text.size() - 1);
}

}  // namespace

MapTexts mapTexts(const MapId& mapId) {
  return {common::shortText(mapId.episode), common::shortText(mapId.map),
          common::shortText(mapId.mapNumber)};
}

std::string mapHeading(const MapTexts& texts, float mapNumber) {
  std::string heading;
  appendMapHeading(heading, texts, mapNumber);
  return heading;
}

void appendMapHeading(std::string& heading, const MapTexts& texts, float mapNumber) {
  // Formed in place, then added at once: at most " ExMy MAPxx".
  char bytes[11];
  char* p = bytes;
  const std::string_view episode = lastOf(texts.episode);
  if (episode != "0") {
    *p++ = ' ';
    *p++ = 'E';
    p = std::copy(episode.begin(), episode.end(), p);
    *p++ = 'M';
    const std::string_view map = lastOf(texts.map);
    p = std::copy(map.begin(), map.end(), p);
  }
  if (mapNumber != 0) {
    p = std::copy_n(" MAP", 4, p);
    // From 10 on, the second character of the text (its first digit, behind the sign).
    const std::string_view number = texts.mapNumber;
    const std::string_view tens =
        mapNumber >= 10 ? number.substr(std::min<std::size_t>(1, number.size()), 1) : "0";
    p = std::copy(tens.begin(), tens.end(), p);
    const std::string_view units = lastOf(number);
    p = std::copy(units.begin(), units.end(), p);
  }
  heading.append(bytes, static_cast<std::size_t>(p - bytes));
}

}  // namespace core
