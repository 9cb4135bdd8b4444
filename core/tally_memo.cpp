#include "core/tally_memo.h"

namespace core {

template <typename Tally>
const Tally* TallyMemo::Slots<Tally>::find(const Key& key) const {
  for (std::size_t i = 0; i < used; ++i)
    if (keys[i] == key) return &tallies[i];
  return nullptr;
}

template <typename Tally>
const Tally& TallyMemo::Slots<Tally>::store(const Key& key, const Tally& tally) {
  const std::size_t slot = next;
  next = (next + 1) % kSlots;
  if (used < kSlots) ++used;
  keys[slot] = key;
  tallies[slot] = tally;
  return tallies[slot];
}

void TallyMemo::tallyThings(common::Files& files, int channel, const LumpEntry& lump,
                            SkillChoice choice, Multiplayer multiplayer, CountAt countAt,
                            ThingTallies& tallies) {
  const int how = choice * 4 + (multiplayer == Multiplayer::Include ? 2 : 0) +
                  (countAt == CountAt::LastByte ? 1 : 0);
  const Key key{lump.offset, lump.size, channel, how};
  const ThingTallies* counted = things_.find(key);
  if (counted == nullptr) {
    ThingTallies fresh{};
    core::tallyThings(files, channel, lump, choice, multiplayer, countAt, fresh);
    counted = &things_.store(key, fresh);
  }
  // The tallies add up as tallyThings adds to them.
  for (std::size_t g = 0; g < tallies.size(); ++g) {
    for (std::size_t c = 0; c < tallies[g].counts.size(); ++c)
      tallies[g].counts[c] += (*counted)[g].counts[c];
    tallies[g].fb += (*counted)[g].fb;
  }
}

LineTally TallyMemo::countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                                   CrusherSet crushers) {
  const Key key{lump.offset, lump.size, channel, crushers == CrusherSet::With141 ? 1 : 0};
  if (const LineTally* counted = lines_.find(key)) return *counted;
  return lines_.store(key, core::countLinedefs(files, channel, lump, crushers));
}

SectorTally TallyMemo::countSectors(common::Files& files, int channel, const LumpEntry& lump) {
  const Key key{lump.offset, lump.size, channel, 0};
  if (const SectorTally* counted = sectors_.find(key)) return *counted;
  return sectors_.store(key, core::countSectors(files, channel, lump));
}

void TallyMemo::clear() {
  things_.used = things_.next = 0;
  lines_.used = lines_.next = 0;
  sectors_.used = sectors_.next = 0;
}

}  // namespace core
