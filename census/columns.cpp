/*
 * Builds the census's column table once and writes its legend. The table is made of three runs in
 * output order: what identifies a row, one column for each entry of core::kCountedThings, then the
 * totals and the figures from the map's lumps. censusColumns creates it on first use and hands out
 * the same table from then on; columnsLegend walks that table, so the legend follows its order and
 * names.
 */
#include "census/columns.h"

#include "census/rows.h"
#include "core/things.h"

namespace census {

namespace {

// Added where the lump may be missing, so that an empty value can be told from a count of 0. It
// opens with a semicolon because it continues a sentence.
constexpr std::string_view kAbsent = "; empty (null in JSON) when there is none";

// What one thing adds to the health or armor points, from the point totals themselves.
std::int64_t pointsOfOne(const core::CountedThing& thing,
                         std::int64_t (*points)(const core::ThingTally&)) {
  // A tally of one thing makes the report's own total give that thing's worth: if healthPoints
  // counts a vial as 10, the result is 10. The legend's figures thus follow the totals without a
  // second table, as long as the totals are plain sums.
  core::ThingTally tally;
  tally[thing.counter] = 1;
  return points(tally);
}

std::string thingDescription(const core::CountedThing& thing) {
  std::string text = std::string(thing.name) + ": how many are placed for this skill group";
  if (thing.section == core::Section::Monsters)
    text += ", each with " + std::to_string(thing.spawnHealth) + " spawn health";
  if (const std::int64_t health = pointsOfOne(thing, core::healthPoints); health != 0)
    text += ", each counted as " + std::to_string(health) + " health";
  if (const std::int64_t armor = pointsOfOne(thing, core::armorPoints); armor != 0)
    text += ", each counted as " + std::to_string(armor) + " armor";
  return text;
}

std::vector<CensusColumn> makeColumns() {
  using enum ColumnKind;
  std::vector<CensusColumn> columns{
      {File, "file", nullptr,
       "The path as given or found; ARCHIVE::MEMBER for a member of a zip archive, - for "
       "standard input"},
      {Marker, "marker", nullptr,
       "The name of the directory entry just before the THINGS entry, the map's own marker; "
       "empty when the THINGS entry is the first"},
      {Map, "map", nullptr,
       "The report's map heading from the last ExMy and MAPxx markers met: E1M1, MAP01, both "
       "as E1M1 MAP01, or empty"},
      {SkillLow, "skill_low", nullptr,
       "The lowest skill level of the row's skill group (1, 3 or 4); a thing with none of the "
       "three skill bits counts in every group"},
      {SkillHigh, "skill_high", nullptr,
       "The highest skill level of the row's skill group (2, 3 or 5)"},
      {Multiplayer, "multiplayer", nullptr,
       "true when the things placed only for multiplayer games (flags 16 to 31) are counted "
       "too, false when they are left out"},
  };
  // The column keeps the address of the table's own entry, so the loop must go by reference; the
  // address of a copy would dangle after its turn.
  for (const core::CountedThing& thing : core::kCountedThings)
    columns.push_back({Thing, thing.column, &thing, thingDescription(thing)});
  // Kept apart because these columns must follow the things. Unlike the things' descriptions, the
  // figures in these texts are written out by hand, so a change to what a total or a special
  // counts has to be made here too.
  const std::vector<CensusColumn> after{
      {Monsters, "monsters", nullptr, "The 15 monster counts added up"},
      {MonsterHitPoints, "monster_hit_points", nullptr,
       "The sum of the spawn health of the monsters: each monster count times its spawn "
       "health"},
      {Health, "health", nullptr,
       "The health the pick-ups give as the report counts it: 10 per Crystal Vial, 25 per "
       "Quartz Flask and 99 (not 100) per Mystic Urn"},
      {Armor, "armor", nullptr,
       "The armor the pick-ups give: 100 per Silver Shield, 200 per Enchanted Shield"},
      {Things, "things", nullptr,
       "The THINGS records read, of 10 bytes each: a cut last record of 9 bytes or more "
       "included, none past the end of the file"},
      {Linedefs, "linedefs", nullptr,
       "The records of 14 bytes read from the first LINEDEFS lump after the THINGS entry: a cut "
       "last record holding its special included, none past the end of the file" +
           std::string(kAbsent)},
      {Sectors, "sectors", nullptr,
       "The whole records of 26 bytes read from the first SECTORS lump after the THINGS entry, "
       "none past the end of the file" +
           std::string(kAbsent)},
      {Exits, "exits", nullptr,
       "Lines of that LINEDEFS lump whose special's low byte is 11 or 52" + std::string(kAbsent)},
      {SecretExits, "secret_exits", nullptr,
       "Lines whose special's low byte is 51 or 105" + std::string(kAbsent)},
      {Crushers, "crushers", nullptr,
       "Lines whose special's low byte is 6, 25, 41, 43, 44, 49, 55, 56, 57, 65, 72, 73, 74, "
       "77, 94 or 141" +
           std::string(kAbsent)},
      {Teleporters, "teleporters", nullptr,
       "Lines whose special's low byte is 39 or 97" + std::string(kAbsent)},
      {Movers, "movers", nullptr,
       "Sectors of the first SECTORS lump after the THINGS entry whose special's low byte is 21 "
       "to 23, 26 to 28, 31 to 33, 36 to 38 or 40 to 51" +
           std::string(kAbsent)},
      {Secrets, "secrets", nullptr, "Sectors whose special's low byte is 9" + std::string(kAbsent)},
      {DamageAreas, "damage_areas", nullptr,
       "Sectors whose special's low byte is 4, 5, 6, 7 or 16" + std::string(kAbsent)},
      {RejectBytes, "reject_bytes", nullptr,
       "The size in bytes of the first REJECT lump after the THINGS entry" + std::string(kAbsent)},
  };
  columns.insert(columns.end(), after.begin(), after.end());
  return columns;
}

}  // namespace

const std::vector<CensusColumn>& censusColumns() {
  // A static local is built once even when several threads arrive together, and references to it
  // stay valid until static objects are destroyed at exit.
  static const std::vector<CensusColumn> kColumns = makeColumns();
  return kColumns;
}

std::string columnsLegend() {
  std::string legend = "column,thing_type,description\n";
  for (const CensusColumn& column : censusColumns()) {
    legend += column.name;
    legend += ',';
    // Without a thing the field stays empty but its comma is still written, so the row keeps its
    // three fields.
    if (column.thing != nullptr) legend += std::to_string(column.thing->type);
    legend += ',';
    // Descriptions contain commas and so go through csvField; names are written as they are and
    // must hold no comma, quote or line break.
    legend += csvField(column.description);
    legend += '\n';
  }
  return legend;
}

}  // namespace census
