#include "core/things.h"

namespace core {

namespace {

constexpr std::size_t kThingSize = 10;

// Every counted type is below this.
constexpr std::uint32_t kTableSize = 2048;
constexpr bool typesBelowTableSize() {
  for (const auto& thing : kCountedThings) {
    if (thing.type >= kTableSize) return false;
  }
  return true;
}
static_assert(typesBelowTableSize());

// A type's counter, and for a type of none the cell past every counter in a row of 64.
struct TypeTable {
  std::array<std::int8_t, kTableSize> counterOf{};
  std::array<std::uint8_t, kTableSize> cellOf{};
  constexpr TypeTable() {
    counterOf.fill(-1);
    cellOf.fill(63);
    for (const auto& thing : kCountedThings) {
      counterOf[thing.type] = static_cast<std::int8_t>(thing.counter);
      cellOf[thing.type] = static_cast<std::uint8_t>(thing.counter);
    }
  }
};
constexpr TypeTable kTypeTable;

}  // namespace

GroupSet groupsOfFlags(std::uint8_t flags, Multiplayer multiplayer) {
  // Only 16 to 31 is multiplayer-only: with bit 16 the flags byte's hex text has two digits,
  // and a byte of 32 or more has a first digit other than 1.
  if (flags >= 16 && flags <= 31 && multiplayer == Multiplayer::Exclude) return 0;
  // The last hex digit decides; a thing with none of the three skill bits is in every group.
  const GroupSet bits = flags & 7;
  return bits == 0 ? GroupSet{7} : bits;
}

GroupSet groupsOfChoice(SkillChoice choice) {
  switch (choice) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 1 | 2;
    case 5:
      return 2 | 4;
    case 6:
      return 1 | 4;
    case 7:
      return 1 | 2 | 4;
    default:
      return 0;
  }
}

bool selects(SkillChoice choice, int group) {
  if (group < 1 || group > 3) return false;
  return (groupsOfChoice(choice) >> (group - 1) & 1) != 0;
}

int counterOfType(std::uint32_t type) {
  return type < kTableSize ? kTypeTable.counterOf[type] : -1;
}

void tallyThings(common::Files& files, int channel, const LumpEntry& lump, SkillChoice choice,
                 Multiplayer multiplayer, CountAt countAt, ThingTallies& tallies) {
  // The groups a flags byte reaches under this choice, worked out once for all 256 bytes.
  std::array<GroupSet, 256> groups{};
  const GroupSet chosen = groupsOfChoice(choice);
  for (int f = 0; f < 256; ++f) {
    groups[static_cast<std::size_t>(f)] =
        groupsOfFlags(static_cast<std::uint8_t>(f), multiplayer) & chosen;
  }
  // The report program counts a record once its flags byte (8) is read, the viewer once its
  // last byte (9) is, so only the report program counts a final record of 9 bytes.
  const std::size_t needed = countAt == CountAt::FlagsByte ? 9 : 10;

  // Each counted record adds one to the cell of its counter in the row of its group set; the
  // rows are spread into the three groups at the end. Records of no counter and those of no
  // group go to cells that are never spread. Two tables take the records in turn, so that runs
  // of one thing do not wait on the cell that the record before them added to.
  constexpr std::size_t kRow = 64;
  static_assert(kCounterCount < kRow);
  constexpr std::size_t kNoCounter = kRow - 1;
  using Cells = std::array<std::uint32_t, 8 * kRow>;
  std::array<Cells, 2> cells{};
  std::array<std::uint16_t, 256> rowOf{};
  for (std::size_t f = 0; f < 256; ++f) rowOf[f] = static_cast<std::uint16_t>(groups[f] * kRow);

  // Adds the rows to the groups of their sets and empties them; often enough that all the
  // cells together stay under 2^32, so that any sum of them fits in 32 bits.
  const auto spread = [&] {
    for (std::size_t g = 0; g < 3; ++g) {
      std::array<std::uint32_t, kRow> sum{};
      for (std::size_t set = 1; set < 8; ++set) {
        if ((set >> g & 1) == 0) continue;
        for (std::size_t c = 0; c < kRow; ++c)
          sum[c] += cells[0][set * kRow + c] + cells[1][set * kRow + c];
      }
      auto& counts = tallies[g].counts;
      for (std::size_t c = 0; c < counts.size(); ++c) counts[c] += sum[c];
    }
    cells = {};
  };
  constexpr std::uint64_t kSpreadAfter = std::uint64_t{1} << 31;
  std::uint64_t unspread = 0;

  std::uint64_t records = 0;
  RecordBlocks blocks(files, channel, lump, kThingSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // Whole records, and a cut last one that reaches the byte it is counted at.
    const std::uint64_t blockRecords = (bytes.size() + kThingSize - needed) / kThingSize;
    records += blockRecords;
    if ((unspread += blockRecords) > kSpreadAfter) {
      spread();
      unspread = blockRecords;
    }
    const auto cellOf = [&](std::size_t at) {
      const std::uint32_t type = bytes[at + 6] | static_cast<std::uint32_t>(bytes[at + 7]) << 8;
      const std::uint8_t counter = type < kTableSize ? kTypeTable.cellOf[type] : kNoCounter;
      return rowOf[bytes[at + 8]] + counter;
    };
    std::size_t at = 0;
    for (; at + kThingSize + needed <= bytes.size(); at += 2 * kThingSize) {
      ++cells[0][cellOf(at)];
      ++cells[1][cellOf(at + kThingSize)];
    }
    if (at + needed <= bytes.size()) ++cells[0][cellOf(at)];
  }
  spread();
  for (ThingTally& tally : tallies) tally.records += records;
}

std::int64_t healthPoints(const ThingTally& tally) {
  // The factor for MYU is 99, not 100.
  return static_cast<std::int64_t>(10 * tally[Counter::CRV] + 25 * tally[Counter::QFL] +
                                   99 * tally[Counter::MYU]);
}

std::int64_t armorPoints(const ThingTally& tally) {
  return static_cast<std::int64_t>(100 * tally[Counter::SIL] + 200 * tally[Counter::ENS]);
}

std::uint64_t monsterCount(const ThingTally& tally) {
  std::uint64_t count = 0;
  for (const CountedThing& thing : thingsIn(Section::Monsters)) count += tally[thing.counter];
  return count;
}

std::uint64_t monsterHitPoints(const ThingTally& tally) {
  std::uint64_t points = 0;
  for (const CountedThing& thing : thingsIn(Section::Monsters))
    points += tally[thing.counter] * static_cast<std::uint64_t>(thing.spawnHealth);
  return points;
}

void clearThingTallies(ThingTallies& tallies) {
  for (auto& tally : tallies) tally = ThingTally{};
}

}  // namespace core
