#pragma once
// Line, sector and reject tallies. Only the low byte of a 16-bit special is examined.
//
// LINEDEFS record, 14 bytes: the special's low byte at offset 6.
// SECTORS record, 26 bytes: the special's low byte at offset 22; a sector is classified
// at the last byte of its record.

#include <cstdint>

#include "common/files/files.h"
#include "core/wad.h"

namespace core {

struct LineTally {
  std::uint64_t exits = 0;
  std::uint64_t secretExits = 0;
  std::uint64_t crushers = 0;
  std::uint64_t teleporters = 0;
  // The records the count read: a last cut record whose special's low byte is inside the
  // lump included, none that begins past the end of the file.
  std::uint64_t records = 0;
  bool operator==(const LineTally&) const = default;
};

struct SectorTally {
  std::uint64_t movers = 0;
  std::uint64_t levelSecrets = 0;
  std::uint64_t damageAreas = 0;
  // The records the count read: whole records only, none that begins past the end of the
  // file.
  std::uint64_t records = 0;
  bool operator==(const SectorTally&) const = default;
};

// Kept as it is: the viewer's crushers lack special 141, the report program's have it.
enum class CrusherSet { With141, Without141 };

// What one special's low byte makes of a line or a sector; the sets are disjoint.
enum class LineKind { Nothing, Exit, SecretExit, Crusher, Teleporter };
LineKind lineKindOf(std::uint8_t special, CrusherSet crushers);
enum class SectorKind { Nothing, Mover, LevelSecret, DamageArea };
SectorKind sectorKindOf(std::uint8_t special);

LineTally countLinedefs(common::Files& files, int channel, const LumpEntry& lump,
                        CrusherSet crushers);
SectorTally countSectors(common::Files& files, int channel, const LumpEntry& lump);

}  // namespace core
