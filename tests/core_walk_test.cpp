// The directory walk: header, entries in file order, the six dispatch tests, the marker parse,
// directories that run past the end of the file, and a real map.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/text/number_text.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "tests/support/wad_builder.h"

namespace {

using namespace testsupport;
using core::LumpEntry;
using core::MapId;

// The name without its trailing NUL bytes; a NUL byte before other bytes shows as '.'.
std::string shown(const LumpEntry& entry) {
  std::string name(entry.nameText());
  while (!name.empty() && name.back() == '\0') name.pop_back();
  for (auto& c : name) c = c == '\0' ? '.' : c;
  return name;
}

// Writes every call of the walk into a log, with the MapId as it stood at each handler.
class Recorder : public core::WalkHandlers {
 public:
  explicit Recorder(const MapId& mapId) : mapId_(mapId) {}
  std::vector<std::string> log;
  std::vector<LumpEntry> handled;

  void beforeDispatch(const LumpEntry& e) override { log.push_back("before " + shown(e)); }
  void things(const LumpEntry& e) override { handler("things", e); }
  void linedefs(const LumpEntry& e) override { handler("linedefs", e); }
  void reject(const LumpEntry& e) override { handler("reject", e); }
  void sectors(const LumpEntry& e) override { handler("sectors", e); }
  void afterDispatch(const LumpEntry& e) override { log.push_back("after " + shown(e)); }
  void zeroEntries(std::uint64_t count) override { log.push_back("zero " + std::to_string(count)); }

 private:
  void handler(const std::string& what, const LumpEntry& e) {
    log.push_back(what + " " + shown(e) + " @" + std::to_string(e.offset) + "+" +
                  std::to_string(e.size) + " map " + std::to_string(int(mapId_.episode)) + "," +
                  std::to_string(int(mapId_.map)) + "," + std::to_string(int(mapId_.mapNumber)));
    handled.push_back(e);
  }
  const MapId& mapId_;
};

struct Walked {
  MapId mapId;
  std::vector<std::string> log;
};

Walked walk(const Bytes& wad, MapId start = {}) {
  OpenedWad opened(wad);
  Walked result{start, {}};
  Recorder recorder(result.mapId);
  core::walkDirectory(opened.files(), opened.channel(), result.mapId, recorder);
  result.log = recorder.log;
  return result;
}

using Log = std::vector<std::string>;

TEST(WalkTest, MapLumpsGoToTheirHandlersInDirectoryOrderWithTheMarkerParsedFirst) {
  WadBuilder b;
  b.marker("E1M1")
      .lump("THINGS", thing(66, 7))
      .lump("LINEDEFS", linedef(11))
      .lump("SECTORS", sector(9))
      .lump("REJECT", Bytes(13, 0));
  const auto walked = walk(b.bytes());
  EXPECT_EQ(walked.log, (Log{
                            "before E1M1",
                            "after E1M1",
                            "before THINGS",
                            "things THINGS @12+10 map 1,1,0",
                            "after THINGS",
                            "before LINEDEFS",
                            "linedefs LINEDEFS @22+14 map 1,1,0",
                            "after LINEDEFS",
                            "before SECTORS",
                            "sectors SECTORS @36+26 map 1,1,0",
                            "after SECTORS",
                            "before REJECT",
                            "reject REJECT @62+13 map 1,1,0",
                            "after REJECT",
                        }));
  EXPECT_EQ(walked.mapId.episode, 1);
  EXPECT_EQ(walked.mapId.map, 1);
}

TEST(WalkTest, LumpsAreHandledWhereverTheyStandAndTakeTheLastMarker) {
  // A THINGS lump before any marker has MapId 0, 0, 0; later ones the marker parsed last.
  const auto walked = walk(WadBuilder()
                               .lump("THINGS", {})
                               .marker("MAP01")
                               .lump("THINGS", {})
                               .marker("MAP02")
                               .marker("PLAYPAL")
                               .lump("REJECT", {})
                               .bytes());
  EXPECT_EQ(walked.log[1], "things THINGS @12+0 map 0,0,0");
  EXPECT_EQ(walked.log[6], "things THINGS @12+0 map 0,0,1");
  EXPECT_EQ(walked.log[13], "reject REJECT @12+0 map 0,0,2");
  // MAPxx markers never touch the episode and map fields.
  EXPECT_EQ(walked.mapId.episode, 0);
  EXPECT_EQ(walked.mapId.map, 0);
  EXPECT_EQ(walked.mapId.mapNumber, 2);
}

struct DispatchCase {
  std::string name;     // up to 8 bytes, NUL-filled
  std::string handler;  // the handler that runs, or "" for none
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, OnlyTheLeadingBytesAreComparedExactly) {
  const auto& c = GetParam();
  const auto walked = walk(WadBuilder().entry(c.name, 100, 7).bytes());
  Log expected{"before " + c.name};
  if (!c.handler.empty()) expected.push_back(c.handler + " " + c.name + " @100+7 map 0,0,0");
  expected.push_back("after " + c.name);
  EXPECT_EQ(walked.log, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, DispatchTest,
    ::testing::Values(DispatchCase{"THINGS", "things"}, DispatchCase{"THINGS2", "things"},
                      DispatchCase{"THINGSXY", "things"}, DispatchCase{"THING", ""},
                      DispatchCase{"things", ""}, DispatchCase{" THINGS", ""},
                      DispatchCase{"LINEDEFS", "linedefs"}, DispatchCase{"LINEDEF", ""},
                      DispatchCase{"REJECT", "reject"}, DispatchCase{"REJECTED", "reject"},
                      DispatchCase{"REJEC", ""}, DispatchCase{"SECTORS", "sectors"},
                      DispatchCase{"SECTORSX", "sectors"}, DispatchCase{"SECTOR", ""},
                      DispatchCase{"SSECTORS", ""}, DispatchCase{"E1M1", ""},
                      DispatchCase{"MAP01", ""}, DispatchCase{"ETHINGS", ""},
                      DispatchCase{"MSECTORS", ""}, DispatchCase{"", ""}));
// clang-format on

TEST(WalkTest, AnEntryThatBeginsWithANulByteIsStillWalked) {
  std::array<std::uint8_t, 16> raw{};
  raw[9] = 'X';
  const auto walked = walk(WadBuilder().rawEntry(raw).bytes());
  EXPECT_EQ(walked.log, (Log{"before .X", "after .X"}));
}

struct MarkerCase {
  std::string name;
  float episode, map, mapNumber;  // after the parse, starting from 7, 7, 7
};

class MarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, ParsesTheNumbersAtTheirFixedPlaces) {
  const auto& c = GetParam();
  LumpEntry entry;
  entry.name = lumpName(c.name);
  MapId mapId{7, 7, 7};
  core::parseMarker(entry, mapId);
  EXPECT_EQ(mapId.episode, c.episode) << c.name;
  EXPECT_EQ(mapId.map, c.map) << c.name;
  EXPECT_EQ(mapId.mapNumber, c.mapNumber) << c.name;

  // The walk makes the same parse.
  const auto walked = walk(WadBuilder().marker(c.name).bytes(), MapId{7, 7, 7});
  EXPECT_EQ(walked.mapId.episode, c.episode) << c.name;
  EXPECT_EQ(walked.mapId.map, c.map) << c.name;
  EXPECT_EQ(walked.mapId.mapNumber, c.mapNumber) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, MarkerTest,
    ::testing::Values(
        MarkerCase{"E1M1", 1, 1, 7}, MarkerCase{"E2M5", 2, 5, 7},
        MarkerCase{"E1M10", 1, 1, 7},   // one character for the map
        MarkerCase{"E9M0", 9, 0, 7},
        MarkerCase{"EXMY", 0, 0, 7},    // E first and M third is enough
        MarkerCase{"ENMITY", 0, 0, 7},
        MarkerCase{"E1X1", 7, 7, 7},    // no M third: no marker
        MarkerCase{"e1m1", 7, 7, 7},    // exact bytes, no case change
        MarkerCase{"E1", 7, 7, 7},
        MarkerCase{"MAP01", 7, 7, 1}, MarkerCase{"MAP1", 7, 7, 1},  // "1" then NUL bytes
        MarkerCase{"MAP32", 7, 7, 32}, MarkerCase{"MAP99X", 7, 7, 99},
        MarkerCase{"MAP123", 7, 7, 12},  // two characters for the map number
        MarkerCase{"MAPINFO", 7, 7, 0},  // not a number: 0
        MarkerCase{"MAP", 7, 7, 0},
        MarkerCase{"MUSIC", 7, 7, 7},   // M first but not MAP: no marker
        MarkerCase{"map01", 7, 7, 7}, MarkerCase{"THINGS", 7, 7, 7}));
// clang-format on

TEST(MarkerTest, EveryPairOfBytesParsesAsTheNumberTextReadsIt) {
  // The characters behind "MAP" and those of "E?M?" are read by the number-text rules
  // whatever they are: digits, blanks, signs, points, letters, NUL and the bytes above 127.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      LumpEntry entry;
      entry.name = {
          'M', 'A', 'P', static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second),
          0,   0,   0};
      MapId mapId{7, 7, 7};
      core::parseMarker(entry, mapId);
      ASSERT_EQ(mapId.mapNumber,
                static_cast<float>(common::textToNumber(std::string_view(pair, 2))))
          << first << " " << second;
      entry.name = {
          'E', static_cast<std::uint8_t>(first), 'M', static_cast<std::uint8_t>(second), 0, 0, 0,
          0};
      core::parseMarker(entry, mapId);
      ASSERT_EQ(mapId.episode, static_cast<float>(common::textToNumber(std::string_view(pair, 1))))
          << first;
      ASSERT_EQ(mapId.map, static_cast<float>(common::textToNumber(std::string_view(pair + 1, 1))))
          << second;
    }
  }
}

TEST(WalkTest, AnEmptyDirectoryCallsNothing) {
  EXPECT_EQ(walk(WadBuilder().bytes()).log, Log{});
  // A count of 0 makes an empty walk even when entries follow.
  EXPECT_EQ(walk(WadBuilder().lump("THINGS", thing(66, 0)).lumpCount(0).bytes()).log, Log{});
}

TEST(WalkTest, TheHeaderIsReadWhateverTheFileKindSays) {
  const auto bytes = WadBuilder().identification("JUNK").marker("E3M2").bytes();
  EXPECT_EQ(walk(bytes).mapId.episode, 3);

  auto header = WadBuilder().lumpCount(0xFFFFFFFFu).directoryOffset(0x89ABCDEFu).bytes();
  OpenedWad opened(header);
  const auto read = core::readHeader(opened.files(), opened.channel());
  EXPECT_EQ(read.lumpCount, 0xFFFFFFFFu);
  EXPECT_EQ(read.directoryOffset, 0x89ABCDEFu);
}

TEST(WalkTest, OffsetsAndSizesOfTwoToTheThirtyFirstAndAboveAreExact) {
  const auto walked = walk(WadBuilder().entry("REJECT", 0x80000000u, 0xFFFFFFFFu).bytes());
  EXPECT_EQ(walked.log[1], "reject REJECT @2147483648+4294967295 map 0,0,0");
}

TEST(WalkTest, EntriesPastTheEndOfTheFileAreHandedOverAsZeroEntries) {
  // Two real entries, then a count that reaches three entries past the end of the file.
  const auto walked = walk(WadBuilder().marker("E1M1").lump("THINGS", {}).lumpCount(5).bytes());
  EXPECT_EQ(walked.log, (Log{"before E1M1", "after E1M1", "before THINGS",
                             "things THINGS @12+0 map 1,1,0", "after THINGS", "zero 3"}));
}

TEST(WalkTest, TheEntryThatStraddlesTheEndOfTheFileReadsZerosForItsMissingBytes) {
  // The file ends after 4 bytes of the second entry's name: "LINE" then NUL bytes, which no
  // test matches; its offset and size are whole.
  WadBuilder b;
  b.marker("E1M1").entry("LINEDEFS", 5, 6);
  const auto walked = walk(b.truncateTo(b.trueDirectoryOffset() + 16 + 12).bytes());
  EXPECT_EQ(walked.log, (Log{"before E1M1", "after E1M1", "before LINE", "after LINE"}));

  // Cut inside the size field: the size keeps only its first byte.
  WadBuilder c;
  c.entry("REJECT", 1, 0x01020304u).lumpCount(2);
  const auto cutSize = walk(c.truncateTo(c.trueDirectoryOffset() + 5).bytes());
  EXPECT_EQ(cutSize.log, (Log{"before ", "after ", "zero 1"}));
}

class ZeroCounter : public core::WalkHandlers {
 public:
  std::uint64_t before = 0, after = 0, handled = 0;
  void beforeDispatch(const LumpEntry& e) override {
    ++before;
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.size, 0u);
    EXPECT_EQ(e.name, (std::array<std::uint8_t, 8>{}));
  }
  void afterDispatch(const LumpEntry&) override { ++after; }
  void things(const LumpEntry&) override { ++handled; }
};

TEST(WalkTest, ZeroEntriesGoThroughTheEntryStepsByDefault) {
  OpenedWad opened(WadBuilder().lumpCount(3).bytes());
  MapId mapId;
  ZeroCounter counter;
  core::walkDirectory(opened.files(), opened.channel(), mapId, counter);
  EXPECT_EQ(counter.before, 3u);
  EXPECT_EQ(counter.after, 3u);
  EXPECT_EQ(counter.handled, 0u);
}

struct HostileCase {
  std::string what;
  std::uint32_t lumpCount;
  std::uint32_t directoryOffset;  // 0 keeps the true one
  Log expected;
};

class HostileHeaderTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHeaderTest, FinishesAtOnce) {
  const auto& c = GetParam();
  WadBuilder b;
  b.lump("THINGS", thing(66, 0)).lumpCount(c.lumpCount);
  if (c.directoryOffset != 0) b.directoryOffset(c.directoryOffset);
  EXPECT_EQ(walk(b.bytes()).log, c.expected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Headers, HostileHeaderTest,
    ::testing::Values(
        HostileCase{"the largest lump count", 0xFFFFFFFFu, 0,
                    {"before THINGS", "things THINGS @12+10 map 0,0,0", "after THINGS",
                     "zero 4294967294"}},
        HostileCase{"a directory near 2^32", 0xFFFFFFFFu, 0xFFFFFFF0u, {"zero 4294967295"}},
        HostileCase{"a directory just past the end", 2, 38, {"zero 2"}},
        // The directory starts inside the header: the entry is bytes 4 to 19 of the file, so
        // its name is the first 8 bytes of the THINGS record (type 66 is "B").
        HostileCase{"a directory over the header", 1, 4, {"before ......B", "after ......B"}}));
// clang-format on

// A handler that reads its lump between two directory blocks, to show the walk keeps its
// own place in the directory.
class Tallier : public core::WalkHandlers {
 public:
  common::Files* files = nullptr;
  int channel = 0;
  core::ThingTallies tallies{};
  std::uint64_t lumps = 0;
  void things(const LumpEntry& e) override {
    ++lumps;
    core::tallyThings(*files, channel, e, 7, core::Multiplayer::Include, core::CountAt::FlagsByte,
                      tallies);
  }
};

TEST(WalkTest, ADirectoryOfManyBlocksKeepsItsOrderWhileHandlersRead) {
  // 9000 THINGS lumps of one record each, with the type 1 to 4 in turn: 3 directory blocks.
  WadBuilder b;
  for (int i = 0; i < 9000; ++i) b.lump("THINGS", thing(static_cast<std::uint16_t>(1 + i % 4), 0));
  OpenedWad opened(b.bytes());
  MapId mapId;
  Tallier tallier;
  tallier.files = &opened.files();
  tallier.channel = opened.channel();
  core::walkDirectory(opened.files(), opened.channel(), mapId, tallier);
  EXPECT_EQ(tallier.lumps, 9000u);
  for (auto c :
       {core::Counter::Coop1, core::Counter::Coop2, core::Counter::Coop3, core::Counter::Coop4}) {
    EXPECT_EQ(tallier.tallies[1][c], 2250u);
  }
}

// The report program's tallies of one map, as its handlers make them.
class MapCounts : public core::WalkHandlers {
 public:
  common::Files* files = nullptr;
  int channel = 0;
  core::ThingTallies tallies{};
  core::LineTally lines;
  core::SectorTally sectors_;
  std::uint64_t rejectSize = 0;
  core::CountAt countAt = core::CountAt::FlagsByte;
  core::CrusherSet crushers = core::CrusherSet::With141;
  void things(const LumpEntry& e) override {
    core::tallyThings(*files, channel, e, 7, core::Multiplayer::Include, countAt, tallies);
  }
  void linedefs(const LumpEntry& e) override {
    lines = core::countLinedefs(*files, channel, e, crushers);
  }
  void sectors(const LumpEntry& e) override { sectors_ = core::countSectors(*files, channel, e); }
  void reject(const LumpEntry& e) override { rejectSize = e.size; }
};

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(WalkTest, ARealMapGivesTheCountsOfItsReport) {
  const Bytes wad = readFile(std::string(CENSUS_WADS_DIR) + "/E3M8.WAD");
  ASSERT_FALSE(wad.empty());
  for (auto countAt : {core::CountAt::FlagsByte, core::CountAt::LastByte}) {
    OpenedWad opened(wad);
    MapId mapId;
    MapCounts counts;
    counts.files = &opened.files();
    counts.channel = opened.channel();
    counts.countAt = countAt;
    core::walkDirectory(opened.files(), opened.channel(), mapId, counts);

    EXPECT_EQ(mapId.episode, 3);
    EXPECT_EQ(mapId.map, 8);
    using C = core::Counter;
    for (const auto& tally : counts.tallies) {
      std::array<std::uint64_t, core::kCounterCount> expected{};
      const std::pair<C, std::uint64_t> nonZero[] = {
          {C::Coop1, 1},      {C::Coop2, 1}, {C::Coop3, 1}, {C::Coop4, 1},
          {C::Deathmatch, 4}, {C::DSP, 1},   {C::ECB, 1},   {C::HLS, 1},
          {C::PXR, 1},        {C::FMC, 1},   {C::ECQ, 15},  {C::GRS, 15},
          {C::IOB, 15},       {C::PMS, 15},  {C::CRV, 22},  {C::ENS, 2}};
      for (const auto& [c, n] : nonZero) expected[static_cast<std::size_t>(c)] = n;
      EXPECT_EQ(tally.counts, expected);
      EXPECT_EQ(core::healthPoints(tally), 220);
      EXPECT_EQ(core::armorPoints(tally), 400);
      EXPECT_EQ(tally.records, 102u);
    }
    EXPECT_EQ(counts.lines, (core::LineTally{1, 0, 0, 0, 36}));
    EXPECT_EQ(counts.sectors_, (core::SectorTally{0, 0, 0, 10}));
    EXPECT_EQ(counts.rejectSize, 13u);
  }
}

}  // namespace

namespace {

TEST(BareWadName, IsThePartBehindTheLastBackslashUpperCased) {
  const struct {
    const char* typed;
    const char* bare;
  } cases[] = {
      {"e1.wad", "E1.WAD"},
      {"C:\\GAMES\\e1.wad", "E1.WAD"},
      {"C:/GAMES/E1.WAD", "C:/GAMES/E1.WAD"},  // only the backslash separates
      {"C:\\GAMES\\", ""},
      {"", ""},
      {"a\\\\b\\caf\xc3\xa9.wad", "CAF\xc3\xa9.WAD"},  // bytes above 127 keep their case
  };
  for (const auto& c : cases) EXPECT_EQ(core::bareWadName(c.typed), c.bare) << c.typed;
}

}  // namespace
