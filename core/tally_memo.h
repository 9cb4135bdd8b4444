#pragma once
// The tallies of the lumps already counted in one walk. A directory may hold many THINGS,
// LINEDEFS or SECTORS entries over the very same bytes (the same offset and size); each is
// still handled and shown as a lump of its own, but its records are read and counted once.
// The table is small and fixed: a repeat of one of the last few lumps of a kind is found,
// older ones are counted again.
//
// THINGS entries over overlapping ranges that are not the same range (each one record
// further into a large lump, a hostile directory's way to make every entry cost the whole
// lump) are counted from tallies of fixed blocks of records instead: a lump of more than
// two blocks is its records up to the first block boundary, whole blocks, and the records
// behind the last boundary, and a block, once counted, is kept for every later range of the
// same record alignment (offset modulo 10) and counting rules. Superblocks of kBlocksPerSuper
// blocks keep a long range a few dozen additions. What is kept is at most kKeptTallies
// tallies of 1,416 bytes each (about 34 MiB); past that the blocks are dropped and counted
// again as needed. Only a large lump whose bytes overlap one of the last kSlots large lumps
// goes by blocks: the lumps of a real WAD lie apart, and each is read in one pass and keeps
// no block, so memory stays flat however many maps the WAD holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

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
  // The lump's tallies alone, as tallyThings would add them to tallies of zero: the memo's
  // own, which hold until the next call.
  const ThingTallies& countThings(common::Files& files, int channel, const LumpEntry& lump,
                                  SkillChoice choice, Multiplayer multiplayer, CountAt countAt);
  LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                          CrusherSet crushers);
  SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump);

  // A new walk, or another file on the channel: nothing counted before is reused.
  void clear();

  static constexpr std::size_t kSlots = 8;  // per kind of lump
  static constexpr std::uint64_t kBlockRecords = 256;
  static constexpr std::uint64_t kBlocksPerSuper = 64;
  static constexpr std::size_t kKeptTallies = 24 * 1024;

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
    std::array<bool, kSlots> kept{};  // the slot holds the whole count of its key
    std::size_t used = 0;
    std::size_t next = 0;  // the slot the next new lump takes, the oldest once all are used

    const Tally* find(const Key& key) const;
    // Kept only once the lump was counted to its end: a read that failed keeps nothing.
    const Tally& store(const Key& key, const Tally& tally);
    // The slot the next new lump takes, emptied and kept for no key, to count into in place;
    // keep(key) then names it, once the lump was counted to its end.
    Tally& claim();
    const Tally& keep(const Key& key);
  };

  // The records of alignment `alignment` with global indices first .. last - 1 (the record
  // with index r starts at file offset alignment + 10 r), each counted whole.
  struct Range {
    int channel = 0;
    int how = 0;  // choice and multiplayer objects
    std::uint64_t alignment = 0;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  void tallyRange(common::Files& files, const Range& range, SkillChoice choice,
                  Multiplayer multiplayer, ThingTallies& tallies);
  const ThingTallies& block(common::Files& files, const Range& range, std::uint64_t index,
                            SkillChoice choice, Multiplayer multiplayer);
  const ThingTallies& superblock(common::Files& files, const Range& range, std::uint64_t index,
                                 SkillChoice choice, Multiplayer multiplayer);
  struct BlockKey {
    int channel = 0;
    int how = 0;
    std::uint64_t alignment = 0;
    std::uint64_t index = 0;
    bool super = false;
    bool operator==(const BlockKey&) const = default;
  };
  struct BlockHash {
    std::size_t operator()(const BlockKey& key) const {
      std::uint64_t h = key.index * 0x9E3779B97F4A7C15u;
      h ^= (key.alignment << 1 | (key.super ? 1 : 0)) + 0x7F4A7C15u + (h << 6) + (h >> 2);
      h ^= static_cast<std::uint64_t>(key.how) * 31u + static_cast<std::uint64_t>(key.channel);
      return static_cast<std::size_t>(h);
    }
  };
  std::unordered_map<BlockKey, ThingTallies, BlockHash> blocks_;

  // The bytes of the last large THINGS lumps, to tell a range that overlaps one of them.
  struct LumpBytes {
    int channel = 0;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };
  // Whether the bytes overlap one of the last large lumps; they then become one of them.
  bool overlapsRecent(const LumpBytes& bytes);
  std::array<LumpBytes, kSlots> recentLarge_{};
  std::size_t recentUsed_ = 0;
  std::size_t recentNext_ = 0;

  Slots<ThingTallies> things_;
  Slots<LineTally> lines_;
  Slots<SectorTally> sectors_;
};

}  // namespace core
