// Thing tallies: the skill and multiplayer rules of the flags byte, the type table, the two
// counting moments, partial records, records past the end of the file, and the point totals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/files.h"
#include "common/text/number_text.h"
#include "core/things.h"
#include "core/wad.h"
#include "testing/memory_file_system.h"
#include "tests/support/wad_builder.h"

namespace {

using namespace testsupport;
using core::CountAt;
using core::Counter;
using core::GroupSet;
using core::Multiplayer;
using core::ThingTallies;

constexpr std::uint32_t kHuge = 4294967280u;

// Tallies the lump of one entry, made by the builder.
ThingTallies tally(const Bytes& wad, const core::LumpEntry& lump, core::SkillChoice choice,
                   Multiplayer multiplayer, CountAt countAt) {
  OpenedWad opened(wad);
  ThingTallies tallies{};
  core::tallyThings(opened.files(), opened.channel(), lump, choice, multiplayer, countAt, tallies);
  return tallies;
}

ThingTallies tallyRecords(const Bytes& records, core::SkillChoice choice = 7,
                          Multiplayer multiplayer = Multiplayer::Include,
                          CountAt countAt = CountAt::FlagsByte) {
  WadBuilder b;
  b.lump("THINGS", records);
  core::LumpEntry lump;
  lump.offset = b.dataOffset(0);
  lump.size = records.size();
  return tally(b.bytes(), lump, choice, multiplayer, countAt);
}

// The groups a tally counted one GAR in, as a set of bits.
GroupSet groupsCounted(const ThingTallies& tallies, Counter counter = Counter::GAR) {
  GroupSet set = 0;
  for (int g = 0; g < 3; ++g) {
    if (tallies[static_cast<std::size_t>(g)][counter] == 1) set |= static_cast<GroupSet>(1 << g);
  }
  return set;
}

struct FlagsCase {
  int flags;
  Multiplayer multiplayer;
  GroupSet groups;  // bit g-1 for SkillGroup g
};

class FlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(FlagsTest, GroupsOfTheFlagsByte) {
  const auto& c = GetParam();
  const auto flags = static_cast<std::uint8_t>(c.flags);
  EXPECT_EQ(core::groupsOfFlags(flags, c.multiplayer), c.groups) << "flags " << c.flags;
  // And a record with these flags is counted in exactly those groups under choice 7.
  EXPECT_EQ(groupsCounted(tallyRecords(thing(66, flags), 7, c.multiplayer)), c.groups)
      << "flags " << c.flags;
}

constexpr auto Inc = Multiplayer::Include;
constexpr auto Exc = Multiplayer::Exclude;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flags, FlagsTest,
    ::testing::Values(FlagsCase{0, Exc, 7},    // no skill bit: every group
                      FlagsCase{8, Exc, 7},    // bit 8 has no effect of its own
                      FlagsCase{1, Exc, 1}, FlagsCase{2, Exc, 2}, FlagsCase{4, Exc, 4},
                      FlagsCase{6, Exc, 6}, FlagsCase{7, Exc, 7}, FlagsCase{5, Inc, 5},
                      FlagsCase{9, Exc, 1},    // 8 + 1
                      FlagsCase{14, Exc, 6},   // 8 + 4 + 2
                      FlagsCase{16, Inc, 7},   // multiplayer-only, no skill bit
                      FlagsCase{16, Exc, 0},   // dropped
                      FlagsCase{17, Inc, 1}, FlagsCase{17, Exc, 0}, FlagsCase{31, Exc, 0},
                      FlagsCase{31, Inc, 7}, FlagsCase{24, Inc, 7}, FlagsCase{22, Inc, 6},
                      FlagsCase{32, Exc, 7},   // 32 or more is never multiplayer-only
                      FlagsCase{48, Exc, 7},   // 16 with 32
                      FlagsCase{49, Exc, 1}, FlagsCase{0x94, Exc, 4},
                      FlagsCase{255, Exc, 7}));
// clang-format on

TEST(FlagsTest, EveryFlagsByteFollowsTheLastHexDigitRule) {
  // The rule as the program words it: the last digit of the flags byte's hexadecimal text
  // is looked up in one digit set per group; 16 to 31 is multiplayer-only.
  const std::string sets[3] = {"0135789BDF", "023678ABEF", "045678CDEF"};
  for (int f = 0; f < 256; ++f) {
    const std::string hex = common::hexText(f);
    const char last = hex.back();
    GroupSet expected = 0;
    for (int g = 0; g < 3; ++g) {
      if (sets[g].find(last) != std::string::npos) expected |= static_cast<GroupSet>(1 << g);
    }
    const auto flags = static_cast<std::uint8_t>(f);
    EXPECT_EQ(core::groupsOfFlags(flags, Inc), expected) << "flags " << f;
    const bool multiplayerOnly = hex.size() == 2 && hex[0] == '1';
    EXPECT_EQ(core::groupsOfFlags(flags, Exc), multiplayerOnly ? 0 : expected) << "flags " << f;
  }
}

TEST(SkillChoiceTest, EachChoiceSelectsItsGroups) {
  const GroupSet expected[8] = {0, 1, 2, 4, 1 | 2, 2 | 4, 1 | 4, 7};
  for (core::SkillChoice choice = 1; choice <= 7; ++choice) {
    EXPECT_EQ(core::groupsOfChoice(choice), expected[choice]) << choice;
    for (int g = 1; g <= 3; ++g) {
      EXPECT_EQ(core::selects(choice, g), (expected[choice] >> (g - 1) & 1) != 0) << choice;
    }
    // A thing in every group is counted in exactly the chosen ones.
    EXPECT_EQ(groupsCounted(tallyRecords(thing(66, 7), choice)), expected[choice]) << choice;
  }
}

TEST(SkillChoiceTest, AnUnselectedGroupIsNeverCountedWhateverTheFlags) {
  EXPECT_EQ(groupsCounted(tallyRecords(thing(66, 4), 1)), 0);  // group 3 thing, choice 1
  EXPECT_EQ(groupsCounted(tallyRecords(thing(66, 4), 6)), 4);  // choice 6 holds group 3
  EXPECT_EQ(groupsCounted(tallyRecords(thing(66, 1), 5)), 0);
  EXPECT_EQ(groupsCounted(tallyRecords(thing(66, 3), 4)), 3);
}

TEST(TypeTableTest, EachCountedThingFeedsItsOwnCounterAlone) {
  for (const core::CountedThing& counted : core::kCountedThings) {
    const int counter = static_cast<int>(counted.counter);
    EXPECT_EQ(core::counterOfType(counted.type), counter) << "type " << counted.type;
    const auto tallies = tallyRecords(join({thing(counted.type, 0), thing(counted.type, 0)}));
    std::array<std::uint64_t, core::kCounterCount> expected{};
    expected[static_cast<std::size_t>(counter)] = 2;
    for (const auto& t : tallies) {
      EXPECT_EQ(t.counts, expected) << "type " << counted.type;
      EXPECT_EQ(t.fb, 0u);
    }
  }
}

TEST(TypeTableTest, TheGamesTypesFeedTheirCounters) {
  // A few of the game's types, apart from the table.
  // clang-format off
  const struct { std::uint16_t type; Counter counter; } cases[] = {
      {1, Counter::Coop1}, {2, Counter::Coop2}, {3, Counter::Coop3}, {4, Counter::Coop4},
      {11, Counter::Deathmatch}, {66, Counter::GAR}, {5, Counter::FGR}, {7, Counter::DSP},
      {2005, Counter::GAU}, {8, Counter::BGH}, {81, Counter::CRV}, {2035, Counter::SPO},
      {79, Counter::BKE}};
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(core::counterOfType(c.type), static_cast<int>(c.counter)) << "type " << c.type;
  }
}

TEST(TypeTableTest, TypesOutsideTheTableCountNothing) {
  // 76 has no counter; 2035 + 65536 cannot occur in 16 bits, so 65535 stands for the top.
  for (std::uint32_t type : {0u, 14u, 17u, 76u, 2000u, 2006u, 2034u, 2036u, 2047u, 2048u,
                             4083u /* 2035 + 2048 */, 65535u}) {
    EXPECT_EQ(core::counterOfType(type), -1) << type;
    const auto tallies = tallyRecords(thing(static_cast<std::uint16_t>(type), 0));
    for (const auto& t : tallies) {
      EXPECT_EQ(t.counts, (std::array<std::uint64_t, core::kCounterCount>{})) << type;
    }
  }
  // The type is 16 bits: the high byte 7 and low byte 243 make 2035 (SPO).
  EXPECT_EQ(tallyRecords(thing(7 * 256 + 243, 0))[0][Counter::SPO], 1u);
}

TEST(TallyThingsTest, TheHighFlagsByteIsNeverUsed) {
  // Also where the record is counted at byte 9: the flags are still those of byte 8.
  for (auto countAt : {CountAt::FlagsByte, CountAt::LastByte}) {
    for (int byte9 : {0, 1, 16, 255}) {
      const auto tallies =
          tallyRecords(thing(66, 1, static_cast<std::uint8_t>(byte9)), 7, Exc, countAt);
      EXPECT_EQ(groupsCounted(tallies), 1) << byte9;
      // A multiplayer-only flags byte drops the thing whatever byte 9 holds.
      EXPECT_EQ(groupsCounted(
                    tallyRecords(thing(66, 17, static_cast<std::uint8_t>(byte9)), 7, Exc, countAt)),
                0)
          << byte9;
    }
  }
}

TEST(TallyThingsTest, OnlyBytesSixToEightOfARecordMatter) {
  Bytes record = thing(81, 2);
  for (int i = 0; i < 6; ++i) record[static_cast<std::size_t>(i)] = 0xFF;
  EXPECT_EQ(groupsCounted(tallyRecords(record), Counter::CRV), 2);
}

struct PartialCase {
  std::size_t size;  // of a lump of three GAR records, cut
  std::uint64_t atFlagsByte, atLastByte;
};

class PartialTest : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialTest, APartialLastRecordCountsAtItsCountingMoment) {
  const auto& c = GetParam();
  const Bytes records = cut(join({thing(66, 0), thing(66, 0), thing(66, 0)}), c.size);
  EXPECT_EQ(tallyRecords(records, 7, Inc, CountAt::FlagsByte)[0][Counter::GAR], c.atFlagsByte)
      << c.size;
  EXPECT_EQ(tallyRecords(records, 7, Inc, CountAt::LastByte)[0][Counter::GAR], c.atLastByte)
      << c.size;
  // The records read are the records counted, in every group, whatever the skill choice.
  for (const auto& tally : tallyRecords(records, 1, Inc, CountAt::FlagsByte))
    EXPECT_EQ(tally.records, c.atFlagsByte) << c.size;
  for (const auto& tally : tallyRecords(records, 1, Inc, CountAt::LastByte))
    EXPECT_EQ(tally.records, c.atLastByte) << c.size;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, PartialTest,
                         ::testing::Values(PartialCase{0, 0, 0}, PartialCase{8, 0, 0},
                                           PartialCase{9, 1, 0},  // flags byte inside
                                           PartialCase{10, 1, 1}, PartialCase{25, 2, 2},
                                           PartialCase{28, 2, 2}, PartialCase{29, 3, 2},
                                           PartialCase{30, 3, 3}));
// clang-format on

TEST(TallyThingsTest, ABlockBoundaryLosesNoRecord) {
  // 20000 records span several read blocks; every third is a CRV, the rest are GAR.
  std::vector<Bytes> records;
  for (int i = 0; i < 20000; ++i) records.push_back(thing(i % 3 == 0 ? 81 : 66, 0));
  const auto tallies = tallyRecords(join(records));
  EXPECT_EQ(tallies[2][Counter::CRV], 6667u);
  EXPECT_EQ(tallies[2][Counter::GAR], 13333u);
  // Records of types that feed no counter are read all the same.
  records.assign(20000, thing(0, 0));
  EXPECT_EQ(tallyRecords(join(records))[1].records, 20000u);
}

TEST(TallyThingsTest, MixedRecordsCountAsTheyWouldOneByOne) {
  // Counted and uncounted types with every flags byte, over lumps of odd and even lengths that
  // cross blocks and end in a cut record: each group counts what each record alone gives it.
  std::vector<std::uint16_t> types;
  for (const auto& thing : core::kCountedThings) types.push_back(thing.type);
  types.insert(types.end(), {0, 3, 2047, 2048, 9999, 65535});
  for (std::size_t count : {1u, 2u, 3u, 6553u, 6554u, 13109u}) {
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < count; ++i)
      records.push_back(thing(types[(i * 7 + i / 97) % types.size()],
                              static_cast<std::uint8_t>((i * 13 + i / 256) % 256)));
    const Bytes bytes = join(records);
    const Bytes lump(bytes.begin(), bytes.end() - 1);  // the last record is 9 bytes
    for (auto countAt : {CountAt::FlagsByte, CountAt::LastByte}) {
      for (core::SkillChoice choice : {1, 5, 7}) {
        for (auto multiplayer : {Exc, Inc}) {
          ThingTallies expected{};
          const std::size_t needed = countAt == CountAt::FlagsByte ? 9 : 10;
          for (std::size_t at = 0; at + needed <= lump.size(); at += 10) {
            for (auto& tally : expected) ++tally.records;
            const int counter = core::counterOfType(lump[at + 6] | lump[at + 7] << 8);
            const GroupSet set =
                core::groupsOfFlags(lump[at + 8], multiplayer) & core::groupsOfChoice(choice);
            for (std::size_t g = 0; g < 3; ++g) {
              if (counter >= 0 && (set >> g & 1) != 0)
                ++expected[g].counts[static_cast<std::size_t>(counter)];
            }
          }
          const auto tallies = tallyRecords(lump, choice, multiplayer, countAt);
          for (std::size_t g = 0; g < 3; ++g) {
            EXPECT_EQ(tallies[g].counts, expected[g].counts) << count << " group " << g;
            EXPECT_EQ(tallies[g].records, expected[g].records) << count;
          }
        }
      }
    }
  }
}

TEST(TallyThingsTest, TalliesAddUpUntilCleared) {
  ThingTallies tallies{};
  WadBuilder b;
  b.lump("THINGS", join({thing(66, 7), thing(81, 1)}));
  OpenedWad opened(b.bytes());
  core::LumpEntry lump;
  lump.offset = b.dataOffset(0);
  lump.size = 20;
  core::tallyThings(opened.files(), opened.channel(), lump, 7, Inc, CountAt::FlagsByte, tallies);
  core::tallyThings(opened.files(), opened.channel(), lump, 7, Inc, CountAt::FlagsByte, tallies);
  EXPECT_EQ(tallies[1][Counter::GAR], 2u);
  EXPECT_EQ(tallies[0][Counter::CRV], 2u);
  tallies[1].fb = 5;
  core::clearThingTallies(tallies);
  for (const auto& t : tallies) {
    EXPECT_EQ(t.counts, (std::array<std::uint64_t, core::kCounterCount>{}));
    EXPECT_EQ(t.fb, 0u);
  }
}

TEST(TallyThingsTest, ALumpOfMoreRecordsOfOneThingThanOneCellHolds) {
  // A record adds one to a 21-bit lane per group of its thing's cell, and the lanes are
  // spread into the counts before any can carry into the next group's: over 2^21 records of
  // one thing in all three groups count in each group alone. Skill 1 only, then, for a
  // thing in the first group and no other.
  constexpr std::size_t kRecords = (std::size_t{1} << 21) + 20000;
  Bytes records(kRecords * 10, 0);
  for (std::size_t at = 0; at < records.size(); at += 10) {
    records[at + 6] = 66;  // GAR
    records[at + 8] = 7;
  }
  common::MemoryFileSystem memory;
  memory.addFile("BIG.WAD", std::move(records));
  common::Files files(memory);
  files.openFile("BIG.WAD", 1, common::Access::ReadOnly);
  const core::LumpEntry lump{0, kRecords * 10, {}};
  for (core::SkillChoice choice : {7, 1}) {
    ThingTallies tallies{};
    core::tallyThings(files, 1, lump, choice, Inc, CountAt::FlagsByte, tallies);
    for (std::size_t g = 0; g < 3; ++g) {
      const std::uint64_t expected = choice == 7 || g == 0 ? kRecords : 0;
      EXPECT_EQ(tallies[g][Counter::GAR], expected) << "choice " << choice << " group " << g;
      EXPECT_EQ(tallies[g].records, kRecords);
    }
  }
}

TEST(TallyThingsTest, CountersKeepCountingPastTwoToTheTwentyFourth) {
  // A single-precision counter would stay at 16777216.
  ThingTallies tallies{};
  tallies[0][Counter::GAR] = 16777216;
  WadBuilder b;
  b.lump("THINGS", thing(66, 1));
  OpenedWad opened(b.bytes());
  core::LumpEntry lump;
  lump.offset = b.dataOffset(0);
  lump.size = 10;
  core::tallyThings(opened.files(), opened.channel(), lump, 1, Inc, CountAt::FlagsByte, tallies);
  EXPECT_EQ(tallies[0][Counter::GAR], 16777217u);
}

// A THINGS entry whose data is the last bytes of the file and whose size runs far past it.
ThingTallies tallyAtTheEnd(const Bytes& tail, Multiplayer multiplayer, CountAt countAt,
                           std::uint32_t size = kHuge) {
  WadBuilder b;
  b.entry("THINGS", 12 + 16, size).trailer(tail);  // the trailer follows the one entry
  core::LumpEntry lump;
  lump.offset = 28;
  lump.size = size;
  return tally(b.bytes(), lump, 7, multiplayer, countAt);
}

TEST(RecordsPastTheEndTest, MissingBytesReadAsZero) {
  for (auto countAt : {CountAt::FlagsByte, CountAt::LastByte}) {
    // A multiplayer-only GAR, then one whose type exists but whose flags byte is past the
    // end: its flags are 0, so it is counted in every group even without multiplayer.
    auto t = tallyAtTheEnd(join({thing(66, 16), cut(thing(66, 16), 8)}), Exc, countAt);
    EXPECT_EQ(groupsCounted(t), 7);
    // Only the type's low byte exists: the type is 66 + 256 * 0.
    t = tallyAtTheEnd(cut(thing(66, 1), 7), Exc, countAt);
    EXPECT_EQ(groupsCounted(t), 7);
    // The type's high byte exists and makes another type: 66 + 256 * 7 is in no table.
    Bytes highType = cut(thing(66, 1), 8);
    highType[7] = 7;
    t = tallyAtTheEnd(highType, Exc, countAt);
    EXPECT_EQ(groupsCounted(t), 0);
  }
  // The lump itself still ends where its size says: 9 bytes counted only at the flags byte.
  EXPECT_EQ(groupsCounted(tallyAtTheEnd(thing(66, 2), Inc, CountAt::FlagsByte, 9)), 2);
  EXPECT_EQ(groupsCounted(tallyAtTheEnd(thing(66, 2), Inc, CountAt::LastByte, 9)), 0);
}

TEST(RecordsPastTheEndTest, HugeSizesAndOffsetsFinishAtOnce) {
  const Bytes wad = WadBuilder().lump("THINGS", join({thing(66, 0), thing(5, 0)})).bytes();
  struct Case {
    std::uint64_t offset, size;
    std::uint64_t gar, fgr;
  };
  // The whole file read as things from offset 12: both records, then zeros.
  for (const Case& c :
       {Case{12, 0xFFFFFFFFu, 1, 1}, Case{12, kHuge, 1, 1}, Case{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
        Case{4000000000u, 10, 0, 0}, Case{22, 0xFFFFFFFFu, 0, 1}}) {
    core::LumpEntry lump;
    lump.offset = c.offset;
    lump.size = c.size;
    for (auto countAt : {CountAt::FlagsByte, CountAt::LastByte}) {
      const auto t = tally(wad, lump, 7, Inc, countAt);
      EXPECT_EQ(t[0][Counter::GAR], c.gar) << c.offset << "+" << c.size;
      EXPECT_EQ(t[0][Counter::FGR], c.fgr) << c.offset << "+" << c.size;
    }
  }
}

TEST(PointsTest, HealthAndArmorPoints) {
  core::ThingTally t;
  EXPECT_EQ(core::healthPoints(t), 0);
  EXPECT_EQ(core::armorPoints(t), 0);
  t[Counter::CRV] = 2;
  t[Counter::QFL] = 1;
  t[Counter::MYU] = 1;
  t[Counter::SIL] = 1;
  t[Counter::ENS] = 1;
  EXPECT_EQ(core::healthPoints(t), 144);  // 2*10 + 25 + 99: MYU is worth 99
  EXPECT_EQ(core::armorPoints(t), 300);   // 100 + 200
  t[Counter::MYU] = 30000000;             // past 32 bits: 2 970 000 045
  EXPECT_EQ(core::healthPoints(t), 2970000045);
}

// The monster sums take every monster of the table and nothing else.
TEST(PointsTest, MonsterCountAndHitPoints) {
  core::ThingTally t;
  EXPECT_EQ(core::monsterCount(t), 0u);
  EXPECT_EQ(core::monsterHitPoints(t), 0u);
  t[Counter::GAR] = 3;  // 3 * 40
  t[Counter::MAU] = 1;  // 3000
  t[Counter::DSP] = 2;  // 2 * 2000
  t[Counter::CRV] = 5;  // no monster
  t[Counter::Coop1] = 1;
  EXPECT_EQ(core::monsterCount(t), 6u);
  EXPECT_EQ(core::monsterHitPoints(t), 7120u);  // 120 + 3000 + 4000
  t[Counter::MAU] = 5000000;                    // past 32 bits: 15 000 000 000 + 4120
  EXPECT_EQ(core::monsterHitPoints(t), 15000004120u);
}

}  // namespace
