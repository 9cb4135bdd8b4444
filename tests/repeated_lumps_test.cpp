// Directories whose THINGS, LINEDEFS and SECTORS entries repeat the same bytes: each entry is
// still a lump of its own, and what is shown and written for it is what it would be if it had
// bytes of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/program/failure.h"
#include "common/program/program.h"
#include "core/lines.h"
#include "core/tally_memo.h"
#include "core/things.h"
#include "report/censara.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/forwarding_file.h"
#include "tests/support/wad_builder.h"
#include "viewer/vistaro.h"

namespace {

using testsupport::Bytes;

// Lumps of each kind with different counts, so that a tally taken from the wrong lump shows.
Bytes thingsLump(int variant) {
  using namespace testsupport;
  std::vector<Bytes> records{thing(1, 7), thing(66, 7),
                             thing(2005, static_cast<std::uint8_t>(variant)), thing(82, 16)};
  for (int i = 0; i < variant; ++i) records.push_back(thing(81, 3));
  // A last record of nine bytes: counted by the report program, not by the viewer.
  records.push_back(cut(thing(66, 7), 9));
  return join(records);
}

Bytes linedefsLump(int variant) {
  using namespace testsupport;
  std::vector<Bytes> records{linedef(11), linedef(141)};
  for (int i = 0; i < variant; ++i) records.push_back(linedef(39));
  return join(records);
}

Bytes sectorsLump(int variant) {
  using namespace testsupport;
  std::vector<Bytes> records{sector(9)};
  for (int i = 0; i < variant; ++i) records.push_back(sector(5));
  return join(records);
}

// The directory: per map, a marker and three variants of each counted kind, entered in the
// order of `uses` (an index into the variants, repeats included).
struct Use {
  const char* name;
  int variant;
};

// clang-format off
const std::vector<Use> kUses{
    {"THINGS", 0},   {"LINEDEFS", 0}, {"SECTORS", 0}, {"REJECT", 0},   {"THINGS", 0},
    {"THINGS", 1},   {"LINEDEFS", 1}, {"THINGS", 0},  {"SECTORS", 2},  {"SECTORS", 0},
    {"LINEDEFS", 0}, {"THINGS", 2},   {"THINGS", 1},  {"LINEDEFS", 2}, {"SECTORS", 2},
};
// clang-format on

Bytes lumpOf(const Use& use) {
  const std::string name = use.name;
  if (name == "THINGS") return thingsLump(use.variant);
  if (name == "LINEDEFS") return linedefsLump(use.variant);
  if (name == "SECTORS") return sectorsLump(use.variant);
  return Bytes(static_cast<std::size_t>(5 + use.variant), 0);
}

// shared: each repeat in a map points at the bytes of the first entry of its lump there;
// otherwise every entry has a copy of its own.
Bytes repeatingWad(bool shared) {
  testsupport::WadBuilder builder;
  std::size_t entries = 0;
  for (int map = 1; map <= 2; ++map) {
    builder.marker("E1M" + std::to_string(map));
    ++entries;
    std::map<std::string, std::size_t> firstEntry;  // lump name and variant -> entry index
    for (const Use& use : kUses) {
      const std::string key = std::string(use.name) + std::to_string(use.variant);
      const Bytes data = lumpOf(use);
      const auto found = firstEntry.find(key);
      if (shared && found != firstEntry.end()) {
        builder.entry(use.name, builder.dataOffset(found->second),
                      static_cast<std::uint32_t>(data.size()));
      } else {
        builder.lump(use.name, data);
        firstEntry.emplace(key, entries);
      }
      ++entries;
    }
  }
  return builder.bytes();
}

struct Outcome {
  int status = -1;
  std::string transcript;
  std::string report;
};

Outcome runCensara(const Bytes& wad, const std::string& choice, const std::string& multiplayer) {
  common::MemoryFileSystem files;
  files.addFile("MAPS.WAD", wad);
  auto device =
      common::FakeDevice::withLines({"REPORT.TXT", "N", "MAPS.WAD", choice, multiplayer, "N"});
  Outcome run;
  run.status = common::runOnDevice(report::kCensara, device, files, report::runCensara);
  run.transcript = device.transcript();
  run.report = files.text("REPORT.TXT");
  return run;
}

Outcome runVistaro(const Bytes& wad, const std::string& choice, const std::string& multiplayer) {
  common::MemoryFileSystem files;
  files.addFile("MAPS.WAD", wad);
  std::vector<std::string> answers{"MAPS.WAD", choice, multiplayer, "F"};
  answers.resize(answers.size() + 200, "");
  answers.push_back("N");
  auto device = common::FakeDevice::withLines(answers);
  Outcome run;
  run.status = common::runOnDevice(viewer::kVistaro, device, files, viewer::runVistaro);
  run.transcript = device.transcript();
  return run;
}

struct Answers {
  const char* choice;
  const char* multiplayer;
};

class RepeatedLumps : public ::testing::TestWithParam<Answers> {};

// Entries over shared bytes show and write exactly what entries over copies do.
TEST_P(RepeatedLumps, ReportAndScreensAsIfEveryEntryHadItsOwnBytes) {
  const Bytes shared = repeatingWad(true);
  const Bytes copied = repeatingWad(false);
  ASSERT_LT(shared.size(), copied.size());
  const Answers answers = GetParam();

  const Outcome censaraShared = runCensara(shared, answers.choice, answers.multiplayer);
  const Outcome censaraCopied = runCensara(copied, answers.choice, answers.multiplayer);
  EXPECT_EQ(censaraShared.status, 0);
  EXPECT_EQ(censaraShared.report, censaraCopied.report);
  EXPECT_NE(censaraShared.transcript.find("MAPS.WAD contains"), std::string::npos);
  // Only the size line differs between the two files.
  const auto sizeLine = [](const std::string& text) {
    const auto at = text.find(" contains");
    return text.substr(at, text.find('\n', at) - at);
  };
  std::string expected = censaraCopied.transcript;
  expected.replace(expected.find(sizeLine(expected)), sizeLine(expected).size(),
                   sizeLine(censaraShared.transcript));
  EXPECT_EQ(censaraShared.transcript, expected);

  const Outcome vistaroShared = runVistaro(shared, answers.choice, answers.multiplayer);
  const Outcome vistaroCopied = runVistaro(copied, answers.choice, answers.multiplayer);
  EXPECT_EQ(vistaroShared.status, 0);
  expected = vistaroCopied.transcript;
  expected.replace(expected.find(sizeLine(expected)), sizeLine(expected).size(),
                   sizeLine(vistaroShared.transcript));
  EXPECT_EQ(vistaroShared.transcript, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, RepeatedLumps,
                         ::testing::Values(Answers{"7", "Y"}, Answers{"1", "N"}, Answers{"5", "Y"}));
// clang-format on

// In batch mode each WAD is counted from its own bytes, even where the lumps of two WADs
// stand at the same offsets with the same sizes.
TEST(RepeatedLumpsInBatch, EachWadCountsItsOwnBytes) {
  using namespace testsupport;
  const Bytes first =
      WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).lump("SECTORS", sector(9)).bytes();
  const Bytes second =
      WadBuilder().marker("E1M1").lump("THINGS", thing(5, 7)).lump("SECTORS", sector(5)).bytes();
  ASSERT_EQ(first.size(), second.size());
  const auto reportOf = [](const std::vector<std::pair<std::string, Bytes>>& wads, bool batch) {
    common::MemoryFileSystem files;
    std::string listing;
    for (const auto& [name, bytes] : wads) {
      files.addFile(name, bytes);
      listing += name + " ";
    }
    files.addFile("LIST.TXT", listing + "\r\n");
    std::vector<std::string> answers{"REPORT.TXT"};
    if (batch) {
      answers.insert(answers.end(), {"Y", "LIST.TXT", "7", "Y", "N"});
    } else {
      answers.insert(answers.end(), {"N", wads[0].first, "7", "Y", "N"});
    }
    auto device = common::FakeDevice::withLines(answers);
    EXPECT_EQ(common::runOnDevice(report::kCensara, device, files, report::runCensara), 0);
    return files.text("REPORT.TXT");
  };
  EXPECT_EQ(reportOf({{"A.WAD", first}, {"B.WAD", second}}, true),
            reportOf({{"A.WAD", first}}, false) + reportOf({{"B.WAD", second}}, false));
}

// The memo against counting every lump afresh, over a run of lumps with repeats, lumps at
// the same offset with another size, more distinct lumps than the table holds, and other
// counting rules for the same bytes.
TEST(TallyMemo, GivesWhatCountingAfreshGives) {
  testsupport::WadBuilder builder;
  for (int variant = 0; variant < 12; ++variant) {
    builder.lump("THINGS", thingsLump(variant));
    builder.lump("LINEDEFS", linedefsLump(variant));
    builder.lump("SECTORS", sectorsLump(variant));
  }
  testsupport::OpenedWad wad(builder.bytes());
  auto entryOf = [&](int variant, int kind, std::uint64_t sizeCut) {
    core::LumpEntry entry;
    const Bytes data = kind == 0   ? thingsLump(variant)
                       : kind == 1 ? linedefsLump(variant)
                                   : sectorsLump(variant);
    entry.offset = builder.dataOffset(static_cast<std::size_t>(3 * variant + kind));
    entry.size = data.size() - sizeCut;
    return entry;
  };

  struct Rules {
    core::SkillChoice choice;
    core::Multiplayer multiplayer;
    core::CountAt countAt;
    core::CrusherSet crushers;
  };
  const Rules a{7, core::Multiplayer::Include, core::CountAt::FlagsByte, core::CrusherSet::With141};
  const Rules b{7, core::Multiplayer::Include, core::CountAt::LastByte,
                core::CrusherSet::Without141};
  const Rules c{4, core::Multiplayer::Exclude, core::CountAt::FlagsByte, core::CrusherSet::With141};
  const Rules d{7, core::Multiplayer::Exclude, core::CountAt::FlagsByte, core::CrusherSet::With141};
  struct Stretch {
    Rules rules;
    std::vector<int> variants;
  };
  // The same few lumps under each set of rules in turn, then a long run under one.
  const std::vector<Stretch> stretches{
      {a, {0, 1, 0}}, {b, {0, 1, 0}},
      {a, {1, 0}},    {c, {0, 1}},
      {d, {0, 1}},    {a, {0, 0, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 11, 11, 3, 2}}};

  core::TallyMemo memo;
  core::ThingTallies viaMemo{};
  core::ThingTallies afresh{};
  int step = 0;
  for (const Stretch& stretch : stretches) {
    const Rules& r = stretch.rules;
    for (int variant : stretch.variants) {
      for (std::uint64_t sizeCut : {0u, 1u, 0u}) {
        ++step;
        const core::LumpEntry things = entryOf(variant, 0, sizeCut);
        memo.tallyThings(wad.files(), wad.channel(), things, r.choice, r.multiplayer, r.countAt,
                         viaMemo);
        core::tallyThings(wad.files(), wad.channel(), things, r.choice, r.multiplayer, r.countAt,
                          afresh);
        for (std::size_t g = 0; g < 3; ++g)
          ASSERT_EQ(viaMemo[g].counts, afresh[g].counts) << "step " << step;
        const core::LumpEntry lines = entryOf(variant, 1, sizeCut * 8);
        ASSERT_EQ(memo.countLinedefs(wad.files(), wad.channel(), lines, r.crushers),
                  core::countLinedefs(wad.files(), wad.channel(), lines, r.crushers))
            << "step " << step;
        const core::LumpEntry sectors = entryOf(variant, 2, sizeCut * 26);
        ASSERT_EQ(memo.countSectors(wad.files(), wad.channel(), sectors),
                  core::countSectors(wad.files(), wad.channel(), sectors))
            << "step " << step;
      }
    }
  }
}

// A repeat is not read again: before clear(), the same offset and size on the channel give
// the tally of the bytes counted first. Another file on the channel after clear() is counted
// from its own bytes.
TEST(TallyMemo, ClearForgetsTheLumpsOfTheFileBefore) {
  const Bytes first = testsupport::WadBuilder().lump("SECTORS", sectorsLump(1)).bytes();
  const Bytes second =
      testsupport::WadBuilder()
          .lump("SECTORS", testsupport::join({testsupport::sector(6), testsupport::sector(16)}))
          .bytes();
  core::LumpEntry entry;
  entry.offset = 12;
  entry.size = sectorsLump(1).size();
  core::TallyMemo memo;
  testsupport::OpenedWad one(first);
  EXPECT_EQ(memo.countSectors(one.files(), one.channel(), entry).damageAreas, 1u);
  testsupport::OpenedWad two(second);
  ASSERT_EQ(one.channel(), two.channel());
  EXPECT_EQ(memo.countSectors(two.files(), two.channel(), entry).damageAreas, 1u);
  memo.clear();
  EXPECT_EQ(memo.countSectors(two.files(), two.channel(), entry).damageAreas, 2u);
}

// Entries over overlapping ranges of a large lump, shifted by records and by bytes, cut
// short by the lump's end and by the file's, with both counting rules: the memo's tallies,
// built from blocks of records, are those of counting every entry afresh.
TEST(ShiftedRanges, TallyAsEachEntryCountedAfresh) {
  constexpr std::uint64_t kRecords = 3000;
  testsupport::Bytes file(5 + kRecords * 10 + 3);  // odd bytes in front and behind
  std::uint32_t state = 7;
  const std::uint16_t types[] = {1, 66, 2005, 82, 81, 85, 7, 9999, 2035, 80};
  for (std::uint64_t r = 0; r < kRecords; ++r) {
    state = state * 1103515245u + 12345u;
    const std::size_t at = 5 + r * 10;
    const std::uint16_t type = types[(state >> 16) % 10];
    file[at + 6] = static_cast<std::uint8_t>(type & 0xFF);
    file[at + 7] = static_cast<std::uint8_t>(type >> 8);
    file[at + 8] = static_cast<std::uint8_t>(state >> 8);
  }
  common::MemoryFileSystem memory;
  memory.addFile("BIG.WAD", file);
  common::Files files(memory);
  files.openFile("BIG.WAD", 1, common::Access::ReadOnly);

  std::vector<core::LumpEntry> entries;
  for (std::uint64_t shift = 0; shift < 40; ++shift)  // one record further each
    entries.push_back({5 + shift * 10, kRecords * 10 - 700, {}});
  for (std::uint64_t shift = 0; shift < 12; ++shift)  // one byte further each
    entries.push_back({5 + shift, 20000 + shift, {}});
  entries.push_back({5, kRecords * 10 + 1000, {}});  // past the file's end
  entries.push_back({2569, 26009, {}});              // a last record of nine bytes
  entries.push_back({0, static_cast<std::uint64_t>(file.size()), {}});
  entries.push_back({100, 5119, {}});  // about two blocks
  entries.push_back({static_cast<std::uint64_t>(file.size()) - 4, 5000, {}});

  struct Rules {
    core::SkillChoice choice;
    core::Multiplayer multiplayer;
    core::CountAt countAt;
  };
  const Rules rules[] = {{7, core::Multiplayer::Include, core::CountAt::FlagsByte},
                         {7, core::Multiplayer::Include, core::CountAt::LastByte},
                         {5, core::Multiplayer::Exclude, core::CountAt::FlagsByte}};
  core::TallyMemo memo;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Rules& r : rules) {
      for (const core::LumpEntry& entry : entries) {
        core::ThingTallies fresh{};
        core::tallyThings(files, 1, entry, r.choice, r.multiplayer, r.countAt, fresh);
        core::ThingTallies remembered{};
        memo.tallyThings(files, 1, entry, r.choice, r.multiplayer, r.countAt, remembered);
        for (int g = 0; g < 3; ++g)
          EXPECT_EQ(remembered[g].counts, fresh[g].counts)
              << "entry at " << entry.offset << " of " << entry.size << ", choice " << r.choice
              << ", group " << g + 1;
      }
    }
  }
}

// Counts the reads from the files it opens, and fails each one while `failing` is set.
class WatchedReads final : public common::FileSystem {
 public:
  explicit WatchedReads(common::FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<common::OpenFile> open(std::string_view name, common::Access access,
                                         common::Fault& fault) override {
    auto file = inner_.open(name, access, fault);
    if (!file) return nullptr;
    return std::make_unique<Watched>(std::move(file), *this);
  }
  int reads = 0;
  bool failing = false;

 private:
  class Watched final : public testsupport::ForwardingFile {
   public:
    Watched(std::unique_ptr<common::OpenFile> inner, WatchedReads& watch)
        : ForwardingFile(std::move(inner)), watch_(watch) {}
    std::optional<common::Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                        std::size_t& got) override {
      ++watch_.reads;
      if (watch_.failing) return common::Fault::PathFileAccess;
      return ForwardingFile::readAt(offset, out, got);
    }

   private:
    WatchedReads& watch_;
  };
  common::FileSystem& inner_;
};

// A count that a failed read cuts short is kept for no lump: neither for the lump it was
// counting nor for the lump its slot held before, whose count the failed one overwrote.
TEST(TallyMemo, ACountCutShortByAFailedReadIsKeptForNoLump) {
  testsupport::WadBuilder builder;
  const int lumps = static_cast<int>(core::TallyMemo::kSlots) + 1;
  for (int variant = 0; variant < lumps; ++variant) builder.lump("THINGS", thingsLump(variant));
  common::MemoryFileSystem memory;
  memory.addFile("TEST.WAD", builder.bytes());
  WatchedReads failing(memory);
  common::Files files(failing);
  files.openFile("TEST.WAD", 1, common::Access::ReadOnly);
  const auto entryOf = [&](int variant) {
    return core::LumpEntry{
        builder.dataOffset(static_cast<std::size_t>(variant)), thingsLump(variant).size(), {}};
  };
  const auto viaMemo = [&](core::TallyMemo& memo, int variant) {
    core::ThingTallies tallies{};
    memo.tallyThings(files, 1, entryOf(variant), 7, core::Multiplayer::Include,
                     core::CountAt::FlagsByte, tallies);
    return tallies;
  };
  const auto afresh = [&](int variant) {
    core::ThingTallies tallies{};
    core::tallyThings(files, 1, entryOf(variant), 7, core::Multiplayer::Include,
                      core::CountAt::FlagsByte, tallies);
    return tallies;
  };

  // Every slot is taken, the first by lump 0; lump 8 then takes the first slot and fails.
  core::TallyMemo memo;
  for (int variant = 0; variant + 1 < lumps; ++variant) viaMemo(memo, variant);
  failing.failing = true;
  EXPECT_THROW(viaMemo(memo, lumps - 1), common::Failure);
  failing.failing = false;
  for (int variant : {0, lumps - 1, 0}) {
    const core::ThingTallies expected = afresh(variant);
    const core::ThingTallies got = viaMemo(memo, variant);
    for (std::size_t g = 0; g < 3; ++g) {
      EXPECT_EQ(got[g].counts, expected[g].counts) << "lump " << variant << " group " << g;
      EXPECT_EQ(got[g].records, expected[g].records) << "lump " << variant;
    }
  }
}

// Large THINGS lumps that lie apart, as in every real WAD, are each read in one pass, not
// block by block; only an entry over bytes that an earlier large lump covered goes by blocks.
TEST(ShiftedRanges, LumpsApartAreReadInOnePass) {
  constexpr std::uint64_t kRecords = 3000;  // 30,000 bytes: more than two blocks, one read
  testsupport::Bytes file(3 * kRecords * 10, 0);
  for (std::size_t at = 0; at + 10 <= file.size(); at += 10) file[at + 6] = 66;  // GAR
  common::MemoryFileSystem memory;
  memory.addFile("BIG.WAD", file);
  WatchedReads counting(memory);
  common::Files files(counting);
  files.openFile("BIG.WAD", 1, common::Access::ReadOnly);
  core::TallyMemo memo;
  struct Case {
    std::uint64_t offset;
    int reads;  // at most
  };
  // clang-format off
  const Case cases[] = {
      {0,                 1},
      {kRecords * 10,     1},
      {2 * kRecords * 10, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    const int before = counting.reads;
    core::ThingTallies tallies{};
    memo.tallyThings(files, 1, {c.offset, kRecords * 10, {}}, 7, core::Multiplayer::Include,
                     core::CountAt::FlagsByte, tallies);
    EXPECT_LE(counting.reads - before, c.reads) << "lump at " << c.offset;
    EXPECT_EQ(tallies[0][core::Counter::GAR], kRecords);
  }
  // One record further into the first lump: counted from blocks, the same count.
  core::ThingTallies shifted{};
  memo.tallyThings(files, 1, {10, kRecords * 10, {}}, 7, core::Multiplayer::Include,
                   core::CountAt::FlagsByte, shifted);
  EXPECT_EQ(shifted[0][core::Counter::GAR], kRecords);
}

}  // namespace
