#pragma once
// A read-only file over bytes held in memory: an archive or a WAD built by a test or a fuzz
// input, handed to code that reads an OpenFile. Every write is refused.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/files/file_system.h"

namespace common {

std::shared_ptr<OpenFile> makeBytesFile(std::vector<std::uint8_t> bytes);

}  // namespace common
