// Times the map statistics core alone: the directory walk with the dispatch, the thing
// tallies of all three skill groups with the multiplayer objects, and the LINEDEFS and
// SECTORS counts, over a WAD on disk, with no console and no report.
//
//   walk_tallies WAD [RUNS]
//
// Prints the fastest and the median run and what was counted (the same every run).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/files/file_system.h"
#include "common/files/files.h"
#include "common/program/failure.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "platform/platform.h"

namespace {

struct Totals {
  std::uint64_t entries = 0;
  std::uint64_t thingsLumps = 0;
  std::uint64_t counted = 0;  // every counter of every group, summed
  std::uint64_t lines = 0;    // exits, secret exits, crushers, teleporters
  std::uint64_t sectors = 0;  // movers, secrets, damage areas
  std::uint64_t rejectBytes = 0;
};

class Census final : public core::WalkHandlers {
 public:
  Census(common::Files& files, int channel) : files_(files), channel_(channel) {}

  void things(const core::LumpEntry& lump) override {
    core::tallyThings(files_, channel_, lump, 7, core::Multiplayer::Include,
                      core::CountAt::FlagsByte, tallies_);
    for (const auto& tally : tallies_)
      for (auto c : tally.counts) totals.counted += c;
    core::clearThingTallies(tallies_);
    ++totals.thingsLumps;
  }
  void linedefs(const core::LumpEntry& lump) override {
    const auto t = core::countLinedefs(files_, channel_, lump, core::CrusherSet::With141);
    totals.lines += t.exits + t.secretExits + t.crushers + t.teleporters;
  }
  void reject(const core::LumpEntry& lump) override { totals.rejectBytes += lump.size; }
  void sectors(const core::LumpEntry& lump) override {
    const auto t = core::countSectors(files_, channel_, lump);
    totals.sectors += t.movers + t.levelSecrets + t.damageAreas;
  }
  void afterDispatch(const core::LumpEntry&) override { ++totals.entries; }
  void zeroEntries(std::uint64_t count) override { totals.entries += count; }

  Totals totals;

 private:
  common::Files& files_;
  int channel_;
  core::ThingTallies tallies_{};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: walk_tallies WAD [RUNS]\n");
    return 2;
  }
  const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
  auto fileSystem = platform::makeDiskFileSystem();
  std::vector<double> seconds;
  Totals totals;
  try {
    for (int run = 0; run < runs; ++run) {
      common::Files files(*fileSystem);
      const auto start = std::chrono::steady_clock::now();
      files.openFile(argv[1], 1, common::Access::ReadOnly);
      core::MapId mapId;
      Census census(files, 1);
      core::walkDirectory(files, 1, mapId, census);
      files.closeFile(1);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      totals = census.totals;
    }
  } catch (const common::Failure& failure) {
    std::fprintf(stderr, "walk_tallies: %s\n", failure.what());
    return 1;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf(
      "walk_tallies: %d runs, fastest %.3f s, median %.3f s; %llu entries, %llu THINGS lumps, "
      "%llu things counted, %llu line and %llu sector specials, %llu reject bytes\n",
      runs, seconds.front(), seconds[seconds.size() / 2],
      static_cast<unsigned long long>(totals.entries),
      static_cast<unsigned long long>(totals.thingsLumps),
      static_cast<unsigned long long>(totals.counted),
      static_cast<unsigned long long>(totals.lines),
      static_cast<unsigned long long>(totals.sectors),
      static_cast<unsigned long long>(totals.rejectBytes));
  return 0;
}
