#pragma once
// The counted things: every thing type that feeds a counter, with the facts that the report,
// the screens and the census show of it. The report's rows, the viewer's rows and the census
// columns are views of this one table; a counter added here shows up in all of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// One counter per counted thing, in the order of the table below.
// clang-format off
enum class Counter : std::uint8_t {
  Coop1, Coop2, Coop3, Coop4, Deathmatch,
  GAR, FGR, GOL, NGO, GGH, NGG, UW, UWG, SCL, WER, DIS, OPH, IL, MAU, DSP,
  GAU, ECB, DCL, HLS, PXR, FMC, WCR, ECA, COB, LRS, FLB, MSP, CGE, ECQ, EOB, GRS, IOB, PMS, BGH,
  CRV, QFL, MYU, SIL, ENS, TCH, MAP, SSP, TOP, RIN, WOW, CAO, EGG, BOM, SPO, SSS, YKE, GKE, BKE,
};
// clang-format on
inline constexpr int kCounterCount = 58;

// The report's groups of counters, in its order: the starts have a line of their own, the
// other three are rows of count cells under a line of labels. The AMMO row holds the
// weapons too.
enum class Section : std::uint8_t { Starts, Monsters, Ammo, Other };

struct CountedThing {
  Counter counter;
  std::uint16_t type;  // the thing type of the THINGS record
  Section section;
  std::int32_t spawnHealth;  // a monster's health when it appears; 0 for other things
  std::string_view label;    // the report's short label, at most 3 letters; none for starts
  std::string_view column;   // the thing's column name in data ("gargoyle")
  std::string_view name;     // the thing's name in the game
};

// In report order: the sections one after the other, every section in the order of its row.
inline constexpr std::array<CountedThing, kCounterCount> kCountedThings = [] {
  using enum Counter;
  using enum Section;
  // clang-format off
  return std::array<CountedThing, kCounterCount>{{
    //      type  section health  label  column                 name in the game
    {Coop1,    1, Starts,      0, "",    "coop1",                 "Player 1 start"},
    {Coop2,    2, Starts,      0, "",    "coop2",                 "Player 2 start"},
    {Coop3,    3, Starts,      0, "",    "coop3",                 "Player 3 start"},
    {Coop4,    4, Starts,      0, "",    "coop4",                 "Player 4 start"},
    {Deathmatch, 11, Starts,   0, "",    "deathmatch",            "Deathmatch start"},

    {GAR,     66, Monsters,   40, "GAR", "gargoyle",              "Gargoyle"},
    {FGR,      5, Monsters,   80, "FGR", "fire_gargoyle",         "Fire Gargoyle"},
    {GOL,     68, Monsters,   80, "GOL", "golem",                 "Golem"},
    {NGO,     45, Monsters,  100, "NGO", "nitrogolem",            "Nitrogolem"},
    {GGH,     69, Monsters,   80, "GGH", "golem_ghost",           "Golem ghost"},
    {NGG,     46, Monsters,  100, "NGG", "nitrogolem_ghost",      "Nitrogolem ghost"},
    {UW,      64, Monsters,  200, "UW",  "undead_warrior",        "Undead Warrior"},
    {UWG,     65, Monsters,  200, "UWG", "undead_warrior_ghost",  "Undead Warrior ghost"},
    {SCL,     90, Monsters,  150, "SCL", "sabreclaw",             "Sabreclaw"},
    {WER,     70, Monsters,  220, "WER", "weredragon",            "Weredragon"},
    {DIS,     15, Monsters,  180, "DIS", "disciple",              "Disciple of D'Sparil"},
    {OPH,     92, Monsters,  280, "OPH", "ophidian",              "Ophidian"},
    {IL,       6, Monsters,  700, "IL",  "iron_lich",             "Iron Lich"},
    {MAU,      9, Monsters, 3000, "MAU", "maulotaur",             "Maulotaur"},
    {DSP,      7, Monsters, 2000, "DSP", "dsparil",               "D'Sparil (on his serpent)"},

    {GAU,   2005, Ammo,        0, "GAU", "gauntlets",             "Gauntlets of the Necromancer"},
    {ECB,   2001, Ammo,        0, "ECB", "ethereal_crossbow",     "Ethereal Crossbow"},
    {DCL,     53, Ammo,        0, "DCL", "dragon_claw",           "Dragon Claw"},
    {HLS,   2004, Ammo,        0, "HLS", "hellstaff",             "Hellstaff"},
    {PXR,   2003, Ammo,        0, "PXR", "phoenix_rod",           "Phoenix Rod"},
    {FMC,   2002, Ammo,        0, "FMC", "firemace",              "Firemace"},
    {WCR,     10, Ammo,        0, "WCR", "wand_crystal",          "Wand Crystal"},
    {ECA,     18, Ammo,        0, "ECA", "ethereal_arrows",       "Ethereal Arrows"},
    {COB,     54, Ammo,        0, "COB", "claw_orb",              "Claw Orb"},
    {LRS,     20, Ammo,        0, "LRS", "lesser_runes",          "Lesser Runes"},
    {FLB,     22, Ammo,        0, "FLB", "flame_orb",             "Flame Orb"},
    {MSP,     13, Ammo,        0, "MSP", "mace_spheres",          "Mace Spheres"},
    {CGE,     12, Ammo,        0, "CGE", "crystal_geode",         "Crystal Geode"},
    {ECQ,     19, Ammo,        0, "ECQ", "arrow_quiver",          "Quiver of Ethereal Arrows"},
    {EOB,     55, Ammo,        0, "EOB", "energy_orb",            "Energy Orb"},
    {GRS,     21, Ammo,        0, "GRS", "greater_runes",         "Greater Runes"},
    {IOB,     23, Ammo,        0, "IOB", "inferno_orb",           "Inferno Orb"},
    {PMS,     16, Ammo,        0, "PMS", "mace_sphere_pile",      "Pile of Mace Spheres"},
    {BGH,      8, Ammo,        0, "BGH", "bag_of_holding",        "Bag of Holding"},

    {CRV,     81, Other,       0, "CRV", "crystal_vial",          "Crystal Vial"},
    {QFL,     82, Other,       0, "QFL", "quartz_flask",          "Quartz Flask"},
    {MYU,     32, Other,       0, "MYU", "mystic_urn",            "Mystic Urn"},
    {SIL,     85, Other,       0, "SIL", "silver_shield",         "Silver Shield"},
    {ENS,     31, Other,       0, "ENS", "enchanted_shield",      "Enchanted Shield"},
    {TCH,     33, Other,       0, "TCH", "torch",                 "Torch"},
    {MAP,     35, Other,       0, "MAP", "map_scroll",            "Map Scroll"},
    {SSP,     75, Other,       0, "SSP", "shadowsphere",          "Shadowsphere"},
    {TOP,     86, Other,       0, "TOP", "tome_of_power",         "Tome of Power"},
    {RIN,     84, Other,       0, "RIN", "ring_of_invincibility", "Ring of Invincibility"},
    {WOW,     83, Other,       0, "WOW", "wings_of_wrath",        "Wings of Wrath"},
    {CAO,     36, Other,       0, "CAO", "chaos_device",          "Chaos Device"},
    {EGG,     30, Other,       0, "EGG", "morph_ovum",            "Morph Ovum"},
    {BOM,     34, Other,       0, "BOM", "time_bomb",             "Time Bomb of the Ancients"},
    {SPO,   2035, Other,       0, "SPO", "pod",                   "Pod"},
    {SSS,     43, Other,       0, "SSS", "pod_generator",         "Pod generator"},
    {YKE,     80, Other,       0, "YKE", "yellow_key",            "Yellow Key"},
    {GKE,     73, Other,       0, "GKE", "green_key",             "Green Key"},
    {BKE,     79, Other,       0, "BKE", "blue_key",              "Blue Key"},
  }};
  // clang-format on
}();

constexpr const CountedThing& countedThing(Counter counter) {
  return kCountedThings[static_cast<std::size_t>(counter)];
}

// The things of one section, in the order of its row.
constexpr std::span<const CountedThing> thingsIn(Section section) {
  std::size_t first = 0;
  while (first < kCountedThings.size() && kCountedThings[first].section != section) ++first;
  std::size_t end = first;
  while (end < kCountedThings.size() && kCountedThings[end].section == section) ++end;
  return std::span(kCountedThings).subspan(first, end - first);
}

// "STARTS", "MONSTERS", "AMMO", "OTHER": the word above a section in the report and on both
// programs' screens.
std::string_view sectionHeading(Section section);

// A label as a line of labels holds it: a blank, then the label padded to three characters,
// so that counts written in four-character cells stand under their labels.
void appendLabel(std::string& line, std::string_view label);

// The line of labels above a section's row of counts, the same in the report and the
// viewer: " GAR FGR GOL NGO GGH NGG UW  UWG SCL WER DIS OPH IL  MAU DSP" for the monsters. The
// starts have none.
std::string_view labelLine(Section section);

}  // namespace core
