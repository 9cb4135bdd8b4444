#include "common/stream_device.h"

namespace common {

std::unique_ptr<ConsoleDevice> makeStreamDevice(int, int) { return nullptr; }

}  // namespace common
