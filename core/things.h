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
#include <string_view>

#include "common/files/files.h"
#include "core/wad.h"

namespace core {

// The 58 counters in the order the report lists them.
enum class Counter : int {
  Coop1, Coop2, Coop3, Coop4, Deathmatch,
  GAR, FGR, GOL, NGO, GGH, NGG, UW, UWG, SCL, WER, DIS, OPH, IL, MAU, DSP,
  GAU, ECB, DCL, HLS, PXR, FMC, WCR, ECA, COB, LRS, FLB, MSP, CGE, ECQ, EOB, GRS, IOB, PMS, BGH,
  CRV, QFL, MYU, SIL, ENS, TCH, MAP, SSP, TOP, RIN, WOW, CAO, EGG, BOM, SPO, SSS, YKE, GKE, BKE,
};
inline constexpr int kCounterCount = 58;

struct ThingTally {
  std::array<std::uint64_t, kCounterCount> counts{};
  std::uint64_t fb = 0;  // no thing type feeds it; shown only in the report's screen summary
  std::uint64_t operator[](Counter c) const { return counts[static_cast<int>(c)]; }
  std::uint64_t& operator[](Counter c) { return counts[static_cast<int>(c)]; }
};

// The counter's name: "coop1" to "coop4" and "deathmatch" for the starts, then the report's
// three-letter labels without their blanks ("GAR", "UW", "BKE").
std::string_view counterName(Counter counter);

// Group 1 (menu line 1), 2 and 3; index 0, 1, 2.
using ThingTallies = std::array<ThingTally, 3>;

using SkillChoice = std::int16_t;  // 1 to 7
enum class Multiplayer { Exclude, Include };
// The report program counts a record at its flags byte (8), the viewer at byte 9, so only
// the report program counts a final record of 9 bytes.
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

std::int64_t healthPoints(const ThingTally& tally);  // 10 CRV + 25 QFL + 99 MYU
std::int64_t armorPoints(const ThingTally& tally);   // 100 SIL + 200 ENS
void clearThingTallies(ThingTallies& tallies);

}  // namespace core
