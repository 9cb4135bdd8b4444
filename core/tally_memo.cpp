/*
 * Answers repeated counts of a lump from a small ring of finished tallies, and calls the free
 * counting functions of core only for what is not found there. Line and sector counts use the ring
 * alone. Thing counts have a second level: a large lump that overlaps a recent one is put together
 * from block tallies in a hash map, which ranges starting at different records can share. A slot
 * or map entry can be found only after its count has finished, so a count that throws leaves no
 * partial tally to be reused.
 */
#include "core/tally_memo.h"

#include <algorithm>

namespace core {

template <typename Tally>
const Tally* TallyMemo::Slots<Tally>::find(const Key& key) const {
  // A slot claimed but not yet named still has its old key beside a zeroed or half-filled tally;
  // the kept test hides it.
  for (std::size_t i = 0; i < used; ++i)
    if (kept[i] && keys[i] == key) return &tallies[i];
  return nullptr;
}

template <typename Tally>
const Tally& TallyMemo::Slots<Tally>::store(const Key& key, const Tally& tally) {
  claim() = tally;
  return keep(key);
}

template <typename Tally>
Tally& TallyMemo::Slots<Tally>::claim() {
  // next moves on only in keep, so after a failed count the same slot is claimed again; next is
  // then below used, and used does not grow twice for it.
  if (used < kSlots && next == used) ++used;
  kept[next] = false;
  tallies[next] = Tally{};
  return tallies[next];
}

template <typename Tally>
const Tally& TallyMemo::Slots<Tally>::keep(const Key& key) {
  const std::size_t slot = next;
  next = (next + 1) % kSlots;
  keys[slot] = key;
  kept[slot] = true;
  return tallies[slot];
}

namespace {

constexpr std::uint64_t kThingSize = 10;

// The tallies add up as tallyThings adds to them. Two counters a step, each read before
// either is written, so that the compiler can add them as one pair, and the 29 steps of a
// group unrolled.
void add(ThingTallies& into, const ThingTallies& more) {
  // The loop reads c and c + 1 together, so an odd count would run one past the end.
  static_assert(kCounterCount % 2 == 0);
  for (std::size_t g = 0; g < into.size(); ++g) {
    auto& to = into[g].counts;
    const auto& from = more[g].counts;
#pragma GCC unroll 8
    for (std::size_t c = 0; c < to.size(); c += 2) {
      const std::uint64_t first = to[c] + from[c];
      const std::uint64_t second = to[c + 1] + from[c + 1];
      to[c] = first;
      to[c + 1] = second;
    }
    into[g].fb += more[g].fb;
    into[g].records += more[g].records;
  }
}

}  // namespace

void TallyMemo::tallyThings(common::Files& files, int channel, const LumpEntry& lump,
                            SkillChoice choice, Multiplayer multiplayer, CountAt countAt,
                            ThingTallies& tallies) {
  add(tallies, countThings(files, channel, lump, choice, multiplayer, countAt));
}

const ThingTallies& TallyMemo::countThings(common::Files& files, int channel, const LumpEntry& lump,
                                           SkillChoice choice, Multiplayer multiplayer,
                                           CountAt countAt) {
  // The low two bits are left free for the flags: a choice of value 2 with multiplayer objects
  // gives 10, and counting at the last byte makes it 11.
  const int rules = choice * 4 + (multiplayer == Multiplayer::Include ? 2 : 0);
  const int how = rules + (countAt == CountAt::LastByte ? 1 : 0);
  const Key key{lump.offset, lump.size, channel, how};
  const ThingTallies* counted = things_.find(key);
  if (counted == nullptr) {
    // The records tallyThings counts: those whose counted bytes lie inside the lump and
    // that begin inside the file (bytes of the last one past the file's end read as 0).
    const std::uint64_t needed = countAt == CountAt::FlagsByte ? 9 : 10;
    const std::uint64_t length = files.fileLength(channel);
    // With 29 bytes, the flags byte rule gives (29 - 9) / 10 + 1 = 3 records and the last byte
    // rule 2. The test on size keeps the unsigned subtraction from wrapping.
    std::uint64_t records = lump.size >= needed ? (lump.size - needed) / kThingSize + 1 : 0;
    if (lump.offset >= length) {
      records = 0;
    } else {
      records = std::min(records, (length - lump.offset + kThingSize - 1) / kThingSize);
    }
    ThingTallies& fresh = things_.claim();
    // The range carries rules, not how: its records are counted whole under either CountAt, so
    // both can share the same blocks.
    const Range range{channel, rules, lump.offset % kThingSize, lump.offset / kThingSize,
                      lump.offset / kThingSize + records};
    // The order of the tests matters: overlapsRecent also records the lump, so small lumps must
    // not reach it and push large ones out.
    if (records < 2 * kBlockRecords ||
        !overlapsRecent({channel, lump.offset, lump.offset + records * kThingSize})) {
      core::tallyThings(files, channel, lump, choice, multiplayer, countAt, fresh);
    } else {
      tallyRange(files, range, choice, multiplayer, fresh);
    }
    counted = &things_.keep(key);
  }
  return *counted;
}

bool TallyMemo::overlapsRecent(const LumpBytes& bytes) {
  bool overlaps = false;
  for (std::size_t i = 0; i < recentUsed_; ++i) {
    const LumpBytes& seen = recentLarge_[i];
    // The ends are exclusive, so lumps that merely touch do not overlap.
    if (seen.channel == bytes.channel && bytes.begin < seen.end && seen.begin < bytes.end)
      overlaps = true;
  }
  recentLarge_[recentNext_] = bytes;
  recentNext_ = (recentNext_ + 1) % kSlots;
  if (recentUsed_ < kSlots) ++recentUsed_;
  return overlaps;
}

// Each record counted whole: every one of them begins inside the file and inside the range.
void TallyMemo::tallyRange(common::Files& files, const Range& range, SkillChoice choice,
                           Multiplayer multiplayer, ThingTallies& tallies) {
  const auto fresh = [&](std::uint64_t first, std::uint64_t last) {
    if (first >= last) return;
    LumpEntry records;
    records.offset = range.alignment + first * kThingSize;
    records.size = (last - first) * kThingSize;
    core::tallyThings(files, range.channel, records, choice, multiplayer, CountAt::LastByte,
                      tallies);
  };
  // The first block is rounded up and the end rounded down. Records 1000 to 1999 give blocks 4 to
  // 6, with 1000 to 1023 counted before them and 1792 to 1999 after.
  const std::uint64_t firstBlock = (range.first + kBlockRecords - 1) / kBlockRecords;
  const std::uint64_t endBlock = range.last / kBlockRecords;
  // Without a whole block the two edge counts would leave the range: for records 10 to 19 they
  // would cover 10 to 255 and 0 to 19.
  if (firstBlock >= endBlock) {
    fresh(range.first, range.last);
    return;
  }
  fresh(range.first, firstBlock * kBlockRecords);
  for (std::uint64_t b = firstBlock; b < endBlock;) {
    if (b % kBlocksPerSuper == 0 && b + kBlocksPerSuper <= endBlock) {
      add(tallies, superblock(files, range, b / kBlocksPerSuper, choice, multiplayer));
      b += kBlocksPerSuper;
    } else {
      add(tallies, block(files, range, b, choice, multiplayer));
      ++b;
    }
  }
  fresh(endBlock * kBlockRecords, range.last);
}

const ThingTallies& TallyMemo::block(common::Files& files, const Range& range, std::uint64_t index,
                                     SkillChoice choice, Multiplayer multiplayer) {
  const BlockKey key{range.channel, range.how, range.alignment, index, false};
  if (auto found = blocks_.find(key); found != blocks_.end()) return found->second;
  ThingTallies counted{};
  LumpEntry records;
  records.offset = range.alignment + index * kBlockRecords * kThingSize;
  records.size = kBlockRecords * kThingSize;
  core::tallyThings(files, range.channel, records, choice, multiplayer, CountAt::LastByte, counted);
  // Dropping everything before the insertion keeps the returned reference valid until a later call
  // clears the map.
  if (blocks_.size() >= kKeptTallies) blocks_.clear();
  return blocks_.emplace(key, counted).first->second;
}

const ThingTallies& TallyMemo::superblock(common::Files& files, const Range& range,
                                          std::uint64_t index, SkillChoice choice,
                                          Multiplayer multiplayer) {
  const BlockKey key{range.channel, range.how, range.alignment, index, true};
  if (auto found = blocks_.find(key); found != blocks_.end()) return found->second;
  // Summed in a local, because the block calls below may clear the map midway.
  ThingTallies counted{};
  for (std::uint64_t b = 0; b < kBlocksPerSuper; ++b)
    add(counted, block(files, range, index * kBlocksPerSuper + b, choice, multiplayer));
  if (blocks_.size() >= kKeptTallies) blocks_.clear();
  return blocks_.emplace(key, counted).first->second;
}

LineTally TallyMemo::countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                                   CrusherSet crushers) {
  const Key key{lump.offset, lump.size, channel, crushers == CrusherSet::With141 ? 1 : 0};
  if (const LineTally* counted = lines_.find(key)) return *counted;
  // The count runs before store claims a slot, so a failed read leaves the ring untouched.
  return lines_.store(key, core::countLinedefs(files, channel, lump, crushers));
}

SectorTally TallyMemo::countSectors(common::Files& files, int channel, const LumpEntry& lump) {
  const Key key{lump.offset, lump.size, channel, 0};
  if (const SectorTally* counted = sectors_.find(key)) return *counted;
  return sectors_.store(key, core::countSectors(files, channel, lump));
}

// Keys hold a channel and not the file behind it, so old entries would match a new file's lumps.
// Zeroing used is enough to hide the slots, as find stops there and claim resets each one before
// reuse.
void TallyMemo::clear() {
  blocks_.clear();
  recentUsed_ = recentNext_ = 0;
  things_.used = things_.next = 0;
  lines_.used = lines_.next = 0;
  sectors_.used = sectors_.next = 0;
}

}  // namespace core
