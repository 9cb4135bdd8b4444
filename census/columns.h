#pragma once
// The census's columns, in output order: their names (the CSV header, the JSON keys) and the
// legend that `censara --columns` writes. The thing columns are the counter table's, in the
// report's order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/counted_things.h"

namespace census {

enum class ColumnKind : std::uint8_t {
  File,
  Marker,
  Map,
  SkillLow,
  SkillHigh,
  Multiplayer,
  Thing,  // one per counted thing
  Monsters,
  MonsterHitPoints,
  Health,
  Armor,
  Things,
  Linedefs,
  Sectors,
  Exits,
  SecretExits,
  Crushers,
  Teleporters,
  Movers,
  Secrets,
  DamageAreas,
  RejectBytes,
};

struct CensusColumn {
  ColumnKind kind;
  std::string_view name;                      // lower case; no two the same when case is ignored
  const core::CountedThing* thing = nullptr;  // the counted thing of a Thing column
  std::string description;                    // one plain sentence for the legend
};

// Every column, in output order.
const std::vector<CensusColumn>& censusColumns();

// The legend as CSV: "column,thing_type,description", then one row per column in output
// order; thing_type is the thing's type number for a thing column and empty otherwise.
std::string columnsLegend();

}  // namespace census
