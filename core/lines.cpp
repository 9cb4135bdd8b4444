#include "core/lines.h"

#include <array>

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

// What every special's low byte makes of a line, looked up once per record; the counters
// are indexed by the kind.
struct LineKinds {
  std::array<LineKind, 256> of{};
  explicit constexpr LineKinds(CrusherSet crushers) {
    for (int special = 0; special < 256; ++special)
      of[static_cast<std::size_t>(special)] =
          kindOfLine(static_cast<std::uint8_t>(special), crushers);
  }
};
constexpr LineKinds kLineKindsWith141{CrusherSet::With141};
constexpr LineKinds kLineKindsWithout141{CrusherSet::Without141};

struct SectorKinds {
  std::array<SectorKind, 256> of{};
  constexpr SectorKinds() {
    for (int special = 0; special < 256; ++special)
      of[static_cast<std::size_t>(special)] = kindOfSector(static_cast<std::uint8_t>(special));
  }
};
constexpr SectorKinds kSectorKinds;

}  // namespace

LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                        CrusherSet crushers) {
  const auto& kinds =
      crushers == CrusherSet::With141 ? kLineKindsWith141.of : kLineKindsWithout141.of;
  std::array<std::uint64_t, 5> byKind{};
  LineTally tally;
  RecordBlocks blocks(files, channel, lump, kLinedefSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A partial last record is classified when its special's low byte is inside the lump.
    // Most lines are of no kind and are only looked at: the counters see the few others,
    // and the records never wait on one another's counts.
    if (bytes.size() > kLineSpecialAt)
      tally.records += (bytes.size() - kLineSpecialAt - 1) / kLinedefSize + 1;
    for (std::size_t at = 0; at + kLineSpecialAt < bytes.size(); at += kLinedefSize) {
      const LineKind kind = kinds[bytes[at + kLineSpecialAt]];
      if (kind != LineKind::Nothing) ++byKind[static_cast<std::size_t>(kind)];
    }
  }
  tally.exits = byKind[static_cast<std::size_t>(LineKind::Exit)];
  tally.secretExits = byKind[static_cast<std::size_t>(LineKind::SecretExit)];
  tally.crushers = byKind[static_cast<std::size_t>(LineKind::Crusher)];
  tally.teleporters = byKind[static_cast<std::size_t>(LineKind::Teleporter)];
  return tally;
}

SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump) {
  std::array<std::uint64_t, 4> byKind{};
  SectorTally tally;
  RecordBlocks blocks(files, channel, lump, kSectorSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A sector is classified at the last byte of its record, so a partial last record never is.
    tally.records += bytes.size() / kSectorSize;
    for (std::size_t at = 0; at + kSectorSize <= bytes.size(); at += kSectorSize) {
      const SectorKind kind = kSectorKinds.of[bytes[at + kSectorSpecialAt]];
      if (kind != SectorKind::Nothing) ++byKind[static_cast<std::size_t>(kind)];
    }
  }
  tally.movers = byKind[static_cast<std::size_t>(SectorKind::Mover)];
  tally.levelSecrets = byKind[static_cast<std::size_t>(SectorKind::LevelSecret)];
  tally.damageAreas = byKind[static_cast<std::size_t>(SectorKind::DamageArea)];
  return tally;
}

}  // namespace core
