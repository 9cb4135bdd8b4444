#include "core/lines.h"

#include <algorithm>
#include <array>
#include <span>

namespace core {

namespace {

constexpr std::size_t kLinedefSize = 14;
constexpr std::size_t kSectorSize = 26;
constexpr std::size_t kLineSpecialAt = 6;
constexpr std::size_t kSectorSpecialAt = 22;

// The classifications, usable where the lookup tables below are built.
constexpr LineKind kindOfLine(std::uint8_t special, CrusherSet crushers) {
  // clang-format off
  switch (special) {
    case 11: case 52:
      return LineKind::Exit;
    case 51: case 105:
      return LineKind::SecretExit;
    case 6: case 25: case 41: case 43: case 44: case 49: case 55: case 56: case 57: case 65:
    case 72: case 73: case 74: case 77: case 94:
      return LineKind::Crusher;
    case 141:
      return crushers == CrusherSet::With141 ? LineKind::Crusher : LineKind::Nothing;
    case 39: case 97:
      return LineKind::Teleporter;
    default:
      return LineKind::Nothing;
  }
  // clang-format on
}

constexpr SectorKind kindOfSector(std::uint8_t special) {
  // The mover ranges are closed and exact: 20, 24, 25, 29, 30, 34, 35 and 39 are no movers.
  const auto in = [special](int low, int high) { return special >= low && special <= high; };
  if (in(21, 23) || in(26, 28) || in(31, 33) || in(36, 38) || in(40, 51)) return SectorKind::Mover;
  if (special == 9) return SectorKind::LevelSecret;
  if (in(4, 7) || special == 16) return SectorKind::DamageArea;
  return SectorKind::Nothing;
}

}  // namespace

LineKind lineKindOf(std::uint8_t special, CrusherSet crushers) {
  return kindOfLine(special, crushers);
}

SectorKind sectorKindOf(std::uint8_t special) { return kindOfSector(special); }

namespace {

// What every special's low byte adds to a line or sector tally: one in the 16-bit lane of its
// kind (lane k - 1 for kind k), nothing for a record of no kind. A record is then one lookup
// and one addition into a register, with no branch and no counter in memory that the next
// record would wait on; the lanes are spread into the counts before any of them can carry.
constexpr unsigned kLaneBits = 16;
constexpr std::size_t kRecordsPerSpread = (std::size_t{1} << kLaneBits) - 1;

template <typename Kind>
constexpr std::uint64_t laneOf(Kind kind) {
  const auto k = static_cast<unsigned>(kind);
  return k == 0 ? 0 : std::uint64_t{1} << (kLaneBits * (k - 1));
}

struct LineLanes {
  std::array<std::uint64_t, 256> of{};
  explicit constexpr LineLanes(CrusherSet crushers) {
    for (int special = 0; special < 256; ++special)
      of[static_cast<std::size_t>(special)] =
          laneOf(kindOfLine(static_cast<std::uint8_t>(special), crushers));
  }
};
constexpr LineLanes kLineLanesWith141{CrusherSet::With141};
constexpr LineLanes kLineLanesWithout141{CrusherSet::Without141};

struct SectorLanes {
  std::array<std::uint64_t, 256> of{};
  constexpr SectorLanes() {
    for (int special = 0; special < 256; ++special)
      of[static_cast<std::size_t>(special)] =
          laneOf(kindOfSector(static_cast<std::uint8_t>(special)));
  }
};
constexpr SectorLanes kSectorLanes;

// Adds to count[k - 1] the records of kind k among those of bytes whose byte at specialAt is
// inside it, records of recordSize bytes from its start.
template <std::size_t Kinds>
void addKinds(std::span<const std::uint8_t> bytes, std::size_t recordSize, std::size_t specialAt,
              const std::array<std::uint64_t, 256>& lanes,
              std::array<std::uint64_t, Kinds>& count) {
  static_assert(Kinds * kLaneBits <= 64);
  if (bytes.size() <= specialAt) return;
  std::size_t left = (bytes.size() - specialAt - 1) / recordSize + 1;
  const std::uint8_t* const data = bytes.data();
  std::size_t at = specialAt;
  while (left > 0) {
    const std::size_t now = std::min(left, kRecordsPerSpread);
    left -= now;
    // Eight records a step into two sums, so that the additions of neighbouring records do
    // not wait on each other and the step's own work is shared by many records.
    std::uint64_t even = 0, odd = 0;
    for (std::size_t steps = now / 8; steps > 0; --steps, at += 8 * recordSize) {
      even += lanes[data[at]];
      odd += lanes[data[at + recordSize]];
      even += lanes[data[at + 2 * recordSize]];
      odd += lanes[data[at + 3 * recordSize]];
      even += lanes[data[at + 4 * recordSize]];
      odd += lanes[data[at + 5 * recordSize]];
      even += lanes[data[at + 6 * recordSize]];
      odd += lanes[data[at + 7 * recordSize]];
    }
    for (std::size_t rest = now % 8; rest > 0; --rest, at += recordSize) even += lanes[data[at]];
    const std::uint64_t sum = even + odd;
    for (std::size_t k = 0; k < Kinds; ++k)
      count[k] += (sum >> (kLaneBits * k)) & kRecordsPerSpread;
  }
}

}  // namespace

LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                        CrusherSet crushers) {
  const auto& lanes =
      crushers == CrusherSet::With141 ? kLineLanesWith141.of : kLineLanesWithout141.of;
  std::array<std::uint64_t, 4> byKind{};
  LineTally tally;
  RecordBlocks blocks(files, channel, lump, kLinedefSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A partial last record is classified when its special's low byte is inside the lump.
    if (bytes.size() > kLineSpecialAt)
      tally.records += (bytes.size() - kLineSpecialAt - 1) / kLinedefSize + 1;
    addKinds(bytes, kLinedefSize, kLineSpecialAt, lanes, byKind);
  }
  tally.exits = byKind[static_cast<std::size_t>(LineKind::Exit) - 1];
  tally.secretExits = byKind[static_cast<std::size_t>(LineKind::SecretExit) - 1];
  tally.crushers = byKind[static_cast<std::size_t>(LineKind::Crusher) - 1];
  tally.teleporters = byKind[static_cast<std::size_t>(LineKind::Teleporter) - 1];
  return tally;
}

SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump) {
  std::array<std::uint64_t, 3> byKind{};
  SectorTally tally;
  RecordBlocks blocks(files, channel, lump, kSectorSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A sector is classified at the last byte of its record, so a partial last record never is.
    tally.records += bytes.size() / kSectorSize;
    addKinds(bytes.first(bytes.size() / kSectorSize * kSectorSize), kSectorSize, kSectorSpecialAt,
             kSectorLanes.of, byKind);
  }
  tally.movers = byKind[static_cast<std::size_t>(SectorKind::Mover) - 1];
  tally.levelSecrets = byKind[static_cast<std::size_t>(SectorKind::LevelSecret) - 1];
  tally.damageAreas = byKind[static_cast<std::size_t>(SectorKind::DamageArea) - 1];
  return tally;
}

}  // namespace core
