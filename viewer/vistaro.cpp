#include "viewer/vistaro.h"

namespace viewer {

const common::ProgramInfo kVistaro{
    "vistaro", "Heretic version of VISTARO",
    "usage: vistaro\n"
    "Shows what each map of a Heretic WAD holds, page by page. It takes no arguments;\n"
    "everything is asked in the dialogue.\n"};

void runVistaro(common::Console& console, common::Files& files) {
  (void)console;
  (void)files;
}

}  // namespace viewer
