// Line and sector tallies: the special sets (only the low byte), the viewer's crusher set,
// partial records, and lumps that run past the end of the file.

#include <gtest/gtest.h>

#include <vector>

#include "core/lines.h"
#include "core/wad.h"
#include "tests/support/wad_builder.h"

namespace {

using namespace testsupport;
using core::CrusherSet;
using core::LineTally;
using core::SectorTally;

core::LumpEntry lumpAt(std::uint64_t offset, std::uint64_t size) {
  core::LumpEntry lump;
  lump.offset = offset;
  lump.size = size;
  return lump;
}

// The tally of a lump inside the file; the records it read are checked here (a cut line
// whose special is inside counts, a cut sector does not) and left out of the tally returned.
LineTally countLines(const Bytes& records, CrusherSet crushers = CrusherSet::With141) {
  WadBuilder b;
  b.lump("LINEDEFS", records);
  OpenedWad opened(b.bytes());
  LineTally tally = core::countLinedefs(opened.files(), opened.channel(),
                                        lumpAt(b.dataOffset(0), records.size()), crushers);
  EXPECT_EQ(tally.records, (records.size() + 7) / 14) << records.size();
  tally.records = 0;
  return tally;
}

SectorTally countSectorRecords(const Bytes& records) {
  WadBuilder b;
  b.lump("SECTORS", records);
  OpenedWad opened(b.bytes());
  SectorTally tally =
      core::countSectors(opened.files(), opened.channel(), lumpAt(b.dataOffset(0), records.size()));
  EXPECT_EQ(tally.records, records.size() / 26) << records.size();
  tally.records = 0;
  return tally;
}

struct LineCase {
  std::uint16_t special;
  LineTally with141, without141;
};

class LineSpecialTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSpecialTest, OneLineCountsInItsSet) {
  const auto& c = GetParam();
  EXPECT_EQ(countLines(linedef(c.special), CrusherSet::With141), c.with141) << c.special;
  EXPECT_EQ(countLines(linedef(c.special), CrusherSet::Without141), c.without141) << c.special;
}

constexpr LineTally kExit{1, 0, 0, 0}, kSecretExit{0, 1, 0, 0}, kCrusher{0, 0, 1, 0},
    kTeleporter{0, 0, 0, 1}, kNothing{};

LineCase both(std::uint16_t special, LineTally tally) { return {special, tally, tally}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Specials, LineSpecialTest,
    ::testing::Values(
        both(11, kExit), both(52, kExit), both(256 + 11, kExit),  // only the low byte
        both(51, kSecretExit), both(105, kSecretExit), both(39, kTeleporter),
        both(97, kTeleporter), both(6, kCrusher), both(25, kCrusher), both(41, kCrusher),
        both(43, kCrusher), both(44, kCrusher), both(49, kCrusher), both(55, kCrusher),
        both(56, kCrusher), both(57, kCrusher), both(65, kCrusher), both(72, kCrusher),
        both(73, kCrusher), both(74, kCrusher), both(77, kCrusher), both(94, kCrusher),
        LineCase{141, kCrusher, kNothing},  // the viewer's crushers lack 141
        LineCase{0xFF00 + 141, kCrusher, kNothing},
        both(0, kNothing), both(1, kNothing), both(10, kNothing), both(12, kNothing),
        both(42, kNothing), both(50, kNothing), both(53, kNothing), both(104, kNothing),
        both(140, kNothing), both(142, kNothing), both(255, kNothing),
        both(11 << 8, kNothing)));  // 11 in the high byte is not looked at
// clang-format on

struct SectorCase {
  std::uint16_t special;
  SectorTally tally;
};

class SectorSpecialTest : public ::testing::TestWithParam<SectorCase> {};

TEST_P(SectorSpecialTest, OneSectorCountsInItsSet) {
  const auto& c = GetParam();
  EXPECT_EQ(countSectorRecords(sector(c.special)), c.tally) << c.special;
}

constexpr SectorTally kMover{1, 0, 0}, kSecret{0, 1, 0}, kDamage{0, 0, 1}, kNoSector{};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Specials, SectorSpecialTest,
    ::testing::Values(
        // The mover ranges are closed: 21-23, 26-28, 31-33, 36-38, 40-51.
        SectorCase{20, kNoSector}, SectorCase{21, kMover}, SectorCase{22, kMover},
        SectorCase{23, kMover}, SectorCase{24, kNoSector}, SectorCase{25, kNoSector},
        SectorCase{26, kMover}, SectorCase{28, kMover}, SectorCase{29, kNoSector},
        SectorCase{30, kNoSector}, SectorCase{31, kMover}, SectorCase{33, kMover},
        SectorCase{34, kNoSector}, SectorCase{35, kNoSector}, SectorCase{36, kMover},
        SectorCase{38, kMover}, SectorCase{39, kNoSector}, SectorCase{40, kMover},
        SectorCase{45, kMover}, SectorCase{51, kMover}, SectorCase{52, kNoSector},
        SectorCase{9, kSecret}, SectorCase{256 + 9, kSecret},  // only the low byte
        SectorCase{4, kDamage}, SectorCase{5, kDamage}, SectorCase{6, kDamage},
        SectorCase{7, kDamage}, SectorCase{16, kDamage}, SectorCase{256 + 16, kDamage},
        SectorCase{0, kNoSector}, SectorCase{3, kNoSector}, SectorCase{8, kNoSector},
        SectorCase{10, kNoSector}, SectorCase{15, kNoSector}, SectorCase{17, kNoSector},
        SectorCase{255, kNoSector}, SectorCase{9 << 8, kNoSector}));
// clang-format on

TEST(LineSpecialTest, EverySpecialLowByteFallsInOneSetAtMost) {
  // 2 exits, 2 secret exits, 16 crushers (15 for the viewer), 2 teleporters; the rest nothing.
  std::vector<Bytes> records;
  for (int s = 0; s < 256; ++s) records.push_back(linedef(static_cast<std::uint16_t>(s)));
  EXPECT_EQ(countLines(join(records), CrusherSet::With141), (LineTally{2, 2, 16, 2}));
  EXPECT_EQ(countLines(join(records), CrusherSet::Without141), (LineTally{2, 2, 15, 2}));

  records.clear();
  for (int s = 0; s < 256; ++s) records.push_back(sector(static_cast<std::uint16_t>(s)));
  // Movers: 3 + 3 + 3 + 3 + 12; one level secret; five damage specials.
  EXPECT_EQ(countSectorRecords(join(records)), (SectorTally{24, 1, 5}));
}

TEST(LineTallyTest, OnlyTheSpecialsLowByteIsRead) {
  // Every other byte of the records holds an exit special; only offset 6 (or 22) counts.
  Bytes line(14, 11);
  line[6] = 0;
  Bytes sectorRecord(26, 9);
  sectorRecord[22] = 0;
  EXPECT_EQ(countLines(line), LineTally{});
  EXPECT_EQ(countSectorRecords(sectorRecord), SectorTally{});
}

struct PartialCase {
  std::size_t size;  // of a lump of three records, cut
  std::uint64_t counted;
};

class PartialLinesTest : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialLinesTest, APartialLineCountsWhenItsSpecialIsInside) {
  const auto& c = GetParam();
  const Bytes records = cut(join({linedef(11), linedef(11), linedef(11)}), c.size);
  EXPECT_EQ(countLines(records).exits, c.counted) << c.size;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, PartialLinesTest,
                         ::testing::Values(PartialCase{0, 0}, PartialCase{6, 0},
                                           PartialCase{7, 1}, PartialCase{14 * 2 + 6, 2},
                                           PartialCase{14 * 2 + 7, 3},
                                           PartialCase{14 * 3, 3}));
// clang-format on

class PartialSectorsTest : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialSectorsTest, APartialSectorIsNeverClassified) {
  const auto& c = GetParam();
  const Bytes records = cut(join({sector(9), sector(9), sector(9)}), c.size);
  EXPECT_EQ(countSectorRecords(records).levelSecrets, c.counted) << c.size;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, PartialSectorsTest,
                         ::testing::Values(PartialCase{0, 0}, PartialCase{23, 0},
                                           PartialCase{25, 0}, PartialCase{26, 1},
                                           PartialCase{26 * 2 + 25, 2},
                                           PartialCase{26 * 3, 3}));
// clang-format on

TEST(LineTallyTest, ManyBlocksOfRecordsAreCountedWhole) {
  // 12000 lines and 6000 sectors span several read blocks.
  std::vector<Bytes> lines, sectors;
  for (int i = 0; i < 12000; ++i) lines.push_back(linedef(i % 7 == 0 ? 52 : 97));
  for (int i = 0; i < 6000; ++i) sectors.push_back(sector(i % 5 == 0 ? 16 : 40));
  EXPECT_EQ(countLines(join(lines)), (LineTally{1715, 0, 0, 10285}));
  EXPECT_EQ(countSectorRecords(join(sectors)), (SectorTally{4800, 0, 1200}));
}

TEST(LineTallyTest, MoreRecordsOfOneKindThanOneSumHolds) {
  // One kind's records are summed in a 16-bit lane, which must reach the counts before it
  // can carry into the next kind's: lumps of more than 65,535 records of one kind, over many
  // blocks, with a record of another kind at either end, count every record in its own kind.
  for (std::size_t count : {65535u, 65536u, 140000u}) {
    std::vector<Bytes> lines(count, linedef(39));
    lines.front() = linedef(11);
    lines.back() = linedef(51);
    EXPECT_EQ(countLines(join(lines)), (LineTally{1, 1, 0, count - 2})) << count;
    std::vector<Bytes> sectors(count, sector(9));
    sectors.back() = sector(40);
    EXPECT_EQ(countSectorRecords(join(sectors)), (SectorTally{1, count - 1, 0})) << count;
  }
}

TEST(LineTallyTest, MixedRecordsCountAsTheyWouldOneByOne) {
  // Every special low byte in turn, over lumps of odd and even lengths that cross blocks, and
  // cut ones: the tally is what the kind of each record alone gives.
  for (std::size_t count : {1u, 2u, 3u, 255u, 4681u, 4682u, 9363u, 20001u}) {
    for (std::size_t cutBy : {0u, 7u}) {
      std::vector<Bytes> records;
      for (std::size_t i = 0; i < count; ++i)
        records.push_back(linedef(static_cast<std::uint16_t>((i * 37 + i / 256) % 256)));
      const Bytes bytes = join(records);
      const Bytes lump(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cutBy));
      for (auto crushers : {CrusherSet::With141, CrusherSet::Without141}) {
        LineTally expected;
        for (std::size_t at = 0; at + 6 < lump.size(); at += 14) {
          switch (core::lineKindOf(lump[at + 6], crushers)) {
            case core::LineKind::Exit:
              ++expected.exits;
              break;
            case core::LineKind::SecretExit:
              ++expected.secretExits;
              break;
            case core::LineKind::Crusher:
              ++expected.crushers;
              break;
            case core::LineKind::Teleporter:
              ++expected.teleporters;
              break;
            case core::LineKind::Nothing:
              break;
          }
        }
        EXPECT_EQ(countLines(lump, crushers), expected) << count << " " << cutBy;
      }
    }
  }
  for (std::size_t count : {1u, 2u, 2520u, 2521u, 7561u}) {
    std::vector<Bytes> records;
    for (std::size_t i = 0; i < count; ++i)
      records.push_back(sector(static_cast<std::uint16_t>((i * 11 + i / 256) % 256)));
    SectorTally expected;
    for (const Bytes& record : records) {
      switch (core::sectorKindOf(record[22])) {
        case core::SectorKind::Mover:
          ++expected.movers;
          break;
        case core::SectorKind::LevelSecret:
          ++expected.levelSecrets;
          break;
        case core::SectorKind::DamageArea:
          ++expected.damageAreas;
          break;
        case core::SectorKind::Nothing:
          break;
      }
    }
    EXPECT_EQ(countSectorRecords(join(records)), expected) << count;
  }
}

// A lump entry whose data is the last bytes of the file, with a size far past its end.
struct AtTheEnd {
  Bytes wad;
  core::LumpEntry lump;
};

AtTheEnd atTheEnd(const Bytes& tail, std::uint32_t size = 4294967280u) {
  return {WadBuilder().entry("X", 28, size).trailer(tail).bytes(), lumpAt(28, size)};
}

TEST(PastTheEndTest, TheRecordAtTheEndOfTheFileIsReadWithZerosBehindIt) {
  {
    // The line's special byte is the file's last byte.
    const auto f = atTheEnd(cut(linedef(11), 7));
    OpenedWad opened(f.wad);
    EXPECT_EQ(core::countLinedefs(opened.files(), opened.channel(), f.lump, CrusherSet::With141),
              (LineTally{1, 0, 0, 0, 1}));
  }
  {
    // The sector's special byte exists, its last byte lies past the end but inside the lump.
    const auto f = atTheEnd(join({sector(4), cut(sector(9), 23)}));
    OpenedWad opened(f.wad);
    EXPECT_EQ(core::countSectors(opened.files(), opened.channel(), f.lump),
              (SectorTally{0, 1, 1, 2}));
  }
  {
    // The special byte itself is past the end: special 0, nothing.
    const auto f = atTheEnd(join({linedef(39), cut(linedef(39), 6)}));
    OpenedWad opened(f.wad);
    // Of the records of a lump that runs past the file, those that begin inside are read.
    EXPECT_EQ(core::countLinedefs(opened.files(), opened.channel(), f.lump, CrusherSet::With141),
              (LineTally{0, 0, 0, 1, 2}));
  }
}

TEST(PastTheEndTest, HugeSizesAndOffsetsFinishAtOnce) {
  const Bytes wad = WadBuilder().lump("LINEDEFS", join({linedef(11), linedef(51)})).bytes();
  OpenedWad opened(wad);
  for (std::uint64_t size : {4294967295ull, 4294967280ull}) {
    EXPECT_EQ(core::countLinedefs(opened.files(), opened.channel(), lumpAt(12, size),
                                  CrusherSet::With141),
              (LineTally{1, 1, 0, 0, 4}));
    // The records that begin inside the file (56 bytes) are read, the last with zeros.
    EXPECT_EQ(core::countSectors(opened.files(), opened.channel(), lumpAt(0, size)),
              (SectorTally{0, 0, 0, 3}));
    EXPECT_EQ(core::countLinedefs(opened.files(), opened.channel(), lumpAt(4294967295ull, size),
                                  CrusherSet::With141),
              LineTally{});
    EXPECT_EQ(core::countSectors(opened.files(), opened.channel(), lumpAt(3000000000ull, size)),
              SectorTally{});
  }
}

}  // namespace
