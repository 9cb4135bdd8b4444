#pragma once
// Thing tallies per SkillGroup.
//
// THINGS record, 10 bytes:
//   0  6  not read
//   6  2  thing type, little-endian
//   8  1  flags byte (low byte of the flags word)
//   9  1  high byte of the flags word, read but never used

#include <array>
#include <cstdint>

#include "common/files/files.h"
#include "core/counted_things.h"
#include "core/wad.h"

namespace core {

struct ThingTally {
  std::array<std::uint64_t, kCounterCount> counts{};
  // Kept as it is: FB has a column in the report's screen summary and nowhere else, and no
  // thing type feeds it, not even type 76, so it stays 0.
  std::uint64_t fb = 0;
  // The THINGS records the count read, whatever their type and flags: a last cut record
  // included where the count includes it, none that begins past the end of the file. The
  // same in all three groups.
  std::uint64_t records = 0;
  std::uint64_t operator[](Counter c) const { return counts[static_cast<int>(c)]; }
  std::uint64_t& operator[](Counter c) { return counts[static_cast<int>(c)]; }
};

// Group 1 (menu line 1), 2 and 3; index 0, 1, 2.
using ThingTallies = std::array<ThingTally, 3>;

using SkillChoice = std::int16_t;  // 1 to 7
enum class Multiplayer { Exclude, Include };
// Kept as it is: the report program counts a record at its flags byte (8), the viewer at
// byte 9, so only the report program counts a final record of 9 bytes.
enum class CountAt { FlagsByte, LastByte };

// Bit g-1 set: counted in SkillGroup g.
using GroupSet = std::uint8_t;
GroupSet groupsOfFlags(std::uint8_t flags, Multiplayer multiplayer);
GroupSet groupsOfChoice(SkillChoice choice);
bool selects(SkillChoice choice, int group);  // group 1 to 3

// The counter a thing type feeds, or -1.
int counterOfType(std::uint32_t type);

void tallyThings(common::Files& files, int channel, const LumpEntry& lump, SkillChoice choice,
                 Multiplayer multiplayer, CountAt countAt, ThingTallies& tallies);

// Kept as it is: a Mystic Urn counts 99 points, not the 100 it heals.
std::int64_t healthPoints(const ThingTally& tally);  // 10 CRV + 25 QFL + 99 MYU
std::int64_t armorPoints(const ThingTally& tally);   // 100 SIL + 200 ENS
// The monsters of a tally added up, and their spawn health added up (each monster count
// times the monster's spawn health in kCountedThings).
std::uint64_t monsterCount(const ThingTally& tally);
std::uint64_t monsterHitPoints(const ThingTally& tally);
void clearThingTallies(ThingTallies& tallies);

}  // namespace core
