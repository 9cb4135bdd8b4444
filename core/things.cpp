#include "core/things.h"

namespace core {

namespace {

constexpr std::size_t kThingSize = 10;

// The cell of every 16-bit type: 0 for a type of none, its counter + 1 for a counted one. A
// table of all 65,536 types costs a record no test of its type's range. It is built once, at
// its first use, over memory that starts as zeros: only its pages that hold counted types are
// ever written, and the rest read as zeros without taking memory of their own.
struct TypeTable {
  std::array<std::uint8_t, 65536> cellOf;  // zeros before the constructor runs
  TypeTable() {
    for (const auto& thing : kCountedThings)
      cellOf[thing.type] = static_cast<std::uint8_t>(static_cast<int>(thing.counter) + 1);
  }
};
const TypeTable& typeTable() {
  static const TypeTable table;
  return table;
}

// What a record adds to the cell of its counter: one in the 21-bit lane of each group its
// flags byte reaches under the choice (lane g - 1 for group g), nothing for a record of no
// group. A record is then one addition to one cell, whatever groups it reaches; the lanes are
// spread into the groups' counts before any of them can carry into the next.
constexpr unsigned kLaneBits = 21;
constexpr std::uint64_t kLaneMask = (std::uint64_t{1} << kLaneBits) - 1;
constexpr std::uint64_t kRecordsPerSpread = kLaneMask;

constexpr GroupSet groupsOf(std::uint8_t flags, Multiplayer multiplayer) {
  // Only 16 to 31 is multiplayer-only: with bit 16 the flags byte's hex text has two digits,
  // and a byte of 32 or more has a first digit other than 1.
  if (flags >= 16 && flags <= 31 && multiplayer == Multiplayer::Exclude) return 0;
  // The last hex digit decides; a thing with none of the three skill bits is in every group.
  const GroupSet bits = flags & 7;
  return bits == 0 ? GroupSet{7} : bits;
}

constexpr GroupSet groupsChosen(SkillChoice choice) {
  // clang-format off
  switch (choice) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 1 | 2;
    case 5: return 2 | 4;
    case 6: return 1 | 4;
    case 7: return 1 | 2 | 4;
    default: return 0;
  }
  // clang-format on
}

// The lanes of every flags byte, for each choice (0 standing for any choice of no group) and
// each multiplayer rule: 16 tables of 2 KiB, of which a walk uses one.
struct GroupLanes {
  std::array<std::array<std::uint64_t, 256>, 16> of{};
  constexpr GroupLanes() {
    for (int choice = 0; choice < 8; ++choice) {
      for (int rule = 0; rule < 2; ++rule) {
        const auto multiplayer = rule == 0 ? Multiplayer::Exclude : Multiplayer::Include;
        const GroupSet chosen = groupsChosen(static_cast<SkillChoice>(choice));
        for (int flags = 0; flags < 256; ++flags) {
          const GroupSet set = groupsOf(static_cast<std::uint8_t>(flags), multiplayer) & chosen;
          std::uint64_t lanes = 0;
          for (unsigned g = 0; g < 3; ++g)
            if ((set >> g & 1) != 0) lanes |= std::uint64_t{1} << (kLaneBits * g);
          of[static_cast<std::size_t>(choice * 2 + rule)][static_cast<std::size_t>(flags)] = lanes;
        }
      }
    }
  }
};
constexpr GroupLanes kGroupLanes;

const std::array<std::uint64_t, 256>& lanesOf(SkillChoice choice, Multiplayer multiplayer) {
  const int known = choice >= 1 && choice <= 7 ? choice : 0;
  return kGroupLanes
      .of[static_cast<std::size_t>(known * 2 + (multiplayer == Multiplayer::Include ? 1 : 0))];
}

}  // namespace

GroupSet groupsOfFlags(std::uint8_t flags, Multiplayer multiplayer) {
  return groupsOf(flags, multiplayer);
}

GroupSet groupsOfChoice(SkillChoice choice) { return groupsChosen(choice); }

bool selects(SkillChoice choice, int group) {
  if (group < 1 || group > 3) return false;
  return (groupsOfChoice(choice) >> (group - 1) & 1) != 0;
}

int counterOfType(std::uint32_t type) {
  if (type >= typeTable().cellOf.size()) return -1;
  return typeTable().cellOf[type] - 1;
}

void tallyThings(common::Files& files, int channel, const LumpEntry& lump, SkillChoice choice,
                 Multiplayer multiplayer, CountAt countAt, ThingTallies& tallies) {
  const std::array<std::uint64_t, 256>& lanes = lanesOf(choice, multiplayer);
  // The report program counts a record once its flags byte (8) is read, the viewer once its
  // last byte (9) is, so only the report program counts a final record of 9 bytes.
  const std::size_t needed = countAt == CountAt::FlagsByte ? 9 : 10;

  // Each record adds its lanes to the cell of its type; records of no counter go to cell 0,
  // which is never spread. Two rows of cells take the records in turn, four records a step,
  // so that a run of one thing does not wait on the cell that the record before it added to.
  using Cells = std::array<std::uint64_t, kCounterCount + 1>;
  std::array<Cells, 2> cells{};
  // The two rows fold into one; each group then takes its lane of every counter's cell.
  const auto spread = [&] {
    for (std::size_t c = 1; c <= kCounterCount; ++c) cells[0][c] += cells[1][c];
    for (std::size_t g = 0; g < 3; ++g) {
      auto& counts = tallies[g].counts;
      for (std::size_t c = 0; c < kCounterCount; ++c)
        counts[c] += cells[0][c + 1] >> (kLaneBits * g) & kLaneMask;
    }
    cells = {};
  };
  const std::array<std::uint8_t, 65536>& cellOfType = typeTable().cellOf;
  const auto cellOf = [&cellOfType](const std::uint8_t* record) {
    return cellOfType[record[6] | static_cast<std::size_t>(record[7]) << 8];
  };

  std::uint64_t records = 0;
  std::uint64_t unspread = 0;
  RecordBlocks blocks(files, channel, lump, kThingSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // Whole records, and a cut last one that reaches the byte it is counted at.
    const std::size_t blockRecords = (bytes.size() + kThingSize - needed) / kThingSize;
    records += blockRecords;
    if ((unspread += blockRecords) > kRecordsPerSpread) {
      spread();
      unspread = blockRecords;
    }
    const std::uint8_t* const data = bytes.data();
    std::size_t at = 0;
    for (std::size_t steps = blockRecords / 4; steps > 0; --steps, at += 4 * kThingSize) {
      cells[0][cellOf(data + at)] += lanes[data[at + 8]];
      cells[1][cellOf(data + at + kThingSize)] += lanes[data[at + kThingSize + 8]];
      cells[0][cellOf(data + at + 2 * kThingSize)] += lanes[data[at + 2 * kThingSize + 8]];
      cells[1][cellOf(data + at + 3 * kThingSize)] += lanes[data[at + 3 * kThingSize + 8]];
    }
    for (std::size_t rest = blockRecords % 4; rest > 0; --rest, at += kThingSize)
      cells[rest % 2][cellOf(data + at)] += lanes[data[at + 8]];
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
