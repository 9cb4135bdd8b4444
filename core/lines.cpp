#include "core/lines.h"

namespace core {

namespace {

constexpr std::size_t kLinedefSize = 14;
constexpr std::size_t kSectorSize = 26;
constexpr std::size_t kLineSpecialAt = 6;
constexpr std::size_t kSectorSpecialAt = 22;

}  // namespace

LineKind lineKindOf(std::uint8_t special, CrusherSet crushers) {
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
}

SectorKind sectorKindOf(std::uint8_t special) {
  // The mover ranges are closed and exact: 20, 24, 25, 29, 30, 34, 35 and 39 are no movers.
  const auto in = [special](int low, int high) { return special >= low && special <= high; };
  if (in(21, 23) || in(26, 28) || in(31, 33) || in(36, 38) || in(40, 51)) return SectorKind::Mover;
  if (special == 9) return SectorKind::LevelSecret;
  if (in(4, 7) || special == 16) return SectorKind::DamageArea;
  return SectorKind::Nothing;
}

LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                        CrusherSet crushers) {
  LineTally tally;
  RecordBlocks blocks(files, channel, lump, kLinedefSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A partial last record is classified when its special's low byte is inside the lump.
    for (std::size_t at = 0; at + kLineSpecialAt < bytes.size(); at += kLinedefSize) {
      switch (lineKindOf(bytes[at + kLineSpecialAt], crushers)) {
        case LineKind::Exit: ++tally.exits; break;
        case LineKind::SecretExit: ++tally.secretExits; break;
        case LineKind::Crusher: ++tally.crushers; break;
        case LineKind::Teleporter: ++tally.teleporters; break;
        case LineKind::Nothing: break;
      }
    }
  }
  return tally;
}

SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump) {
  SectorTally tally;
  RecordBlocks blocks(files, channel, lump, kSectorSize);
  while (blocks.next()) {
    const auto bytes = blocks.block();
    // A sector is classified at the last byte of its record, so a partial last record never is.
    for (std::size_t at = 0; at + kSectorSize <= bytes.size(); at += kSectorSize) {
      switch (sectorKindOf(bytes[at + kSectorSpecialAt])) {
        case SectorKind::Mover: ++tally.movers; break;
        case SectorKind::LevelSecret: ++tally.levelSecrets; break;
        case SectorKind::DamageArea: ++tally.damageAreas; break;
        case SectorKind::Nothing: break;
      }
    }
  }
  return tally;
}

}  // namespace core
