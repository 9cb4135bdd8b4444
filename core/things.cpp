#include "core/things.h"

namespace core {

GroupSet groupsOfFlags(std::uint8_t, Multiplayer) { return 0; }
GroupSet groupsOfChoice(SkillChoice) { return 0; }
bool selects(SkillChoice, int) { return false; }
int counterOfType(std::uint32_t) { return -1; }

void tallyThings(common::Files&, int, const LumpEntry&, SkillChoice, Multiplayer, CountAt,
                 ThingTallies&) {}

std::int64_t healthPoints(const ThingTally&) { return 0; }
std::int64_t armorPoints(const ThingTally&) { return 0; }
void clearThingTallies(ThingTallies& tallies) { tallies = {}; }

}  // namespace core
