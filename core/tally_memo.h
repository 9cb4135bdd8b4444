#pragma once
// The tallies of the lumps already counted in one walk. A directory may hold many THINGS,
// LINEDEFS or SECTORS entries over the very same bytes (the same offset and size); each is
// still handled and shown as a lump of its own, but its records are read and counted once.
// The table is small and fixed: a repeat of one of the last few lumps of a kind is found,
// older ones are counted again.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/files/files.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"

namespace core {

class TallyMemo {
 public:
  // As tallyThings, countLinedefs and countSectors of the lump on the channel.
  void tallyThings(common::Files& files, int channel, const LumpEntry& lump, SkillChoice choice,
                   Multiplayer multiplayer, CountAt countAt, ThingTallies& tallies);
  LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                          CrusherSet crushers);
  SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump);

  // A new walk, or another file on the channel: nothing counted before is reused.
  void clear();

  static constexpr std::size_t kSlots = 8;  // per kind of lump

 private:
  // Where a lump's bytes are and how they were counted.
  struct Key {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    int channel = 0;
    int how = 0;  // the counting rules (choice, multiplayer objects, crusher set)
    bool operator==(const Key&) const = default;
  };
  template <typename Tally>
  struct Slots {
    std::array<Key, kSlots> keys{};
    std::array<Tally, kSlots> tallies{};
    std::size_t used = 0;
    std::size_t next = 0;  // the slot the next new lump takes, the oldest once all are used

    const Tally* find(const Key& key) const;
    // Kept only once the lump was counted to its end: a read that failed keeps nothing.
    const Tally& store(const Key& key, const Tally& tally);
  };

  Slots<ThingTallies> things_;
  Slots<LineTally> lines_;
  Slots<SectorTally> sectors_;
};

}  // namespace core
