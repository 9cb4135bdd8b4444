#include "core/lines.h"

namespace core {

LineTally countLinedefs(common::Files&, int, const LumpEntry&, CrusherSet) { return {}; }
SectorTally countSectors(common::Files&, int, const LumpEntry&) { return {}; }

}  // namespace core
