#include "core/wad.h"

namespace core {

void WalkHandlers::zeroEntries(std::uint64_t count) {
  const LumpEntry zero{};
  for (std::uint64_t i = 0; i < count; ++i) {
    beforeDispatch(zero);
    afterDispatch(zero);
  }
}

WadHeader readHeader(common::Files&, int) { return {}; }

void parseMarker(const LumpEntry&, MapId&) {}

void walkDirectory(common::Files&, int, MapId&, WalkHandlers&) {}

}  // namespace core
