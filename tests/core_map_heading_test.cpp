// The map heading that the report's thing sections show and the census's map column holds.

#include <gtest/gtest.h>

#include "core/map_heading.h"

namespace {

TEST(MapHeading, TakesEachFormThatTheMarkersSet) {
  struct Case {
    core::MapId id;
    const char* heading;
  };
  const Case cases[] = {
      {{1, 1, 0}, " E1M1"},
      {{2, 5, 0}, " E2M5"},
      {{0, 0, 7}, " MAP07"},
      {{0, 0, 32}, " MAP32"},
      {{0, 0, 10}, " MAP10"},
      {{0, 0, 0}, ""},
      {{3, 8, 12}, " E3M8 MAP12"},  // both kinds of marker in one WAD
      {{0, 4, 0}, ""},              // no episode: the episode form is left out
      {{10, 1, 0}, ""},             // the episode text " 10" ends in 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::mapHeading(core::mapTexts(c.id), c.id.mapNumber), c.heading)
        << c.id.episode << " " << c.id.map << " " << c.id.mapNumber;
}

}  // namespace
