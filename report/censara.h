#pragma once
// The report program: its dialogue and main flow.

#include "common/console/console.h"
#include "common/files/files.h"
#include "common/program/program.h"

namespace report {

// The name and title of the dialogue. Its usage is empty: what --help shows is the whole
// program's, the census's forms included, which the program sets where it starts.
extern const common::ProgramInfo kCensara;

// The whole run, from the first clear of the screen to an ending.
void runCensara(common::Console& console, common::Files& files);

}  // namespace report
