/*
 * Both entry points return 0 at once, without calling the body.
 */
#include "common/program.h"

namespace common {

int runOnDevice(const ProgramInfo&, ConsoleDevice&, FileSystem&, const ProgramBody&) { return 0; }
int runMain(const ProgramInfo&, int, char**, const ProgramBody&) { return 0; }

}  // namespace common
