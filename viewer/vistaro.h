#pragma once
// The viewer program: its dialogue and main flow.

#include "common/console/console.h"
#include "common/files/files.h"
#include "common/program/program.h"

namespace viewer {

extern const common::ProgramInfo kVistaro;

// The whole run, from the first clear of the screen to an ending.
void runVistaro(common::Console& console, common::Files& files);

}  // namespace viewer
