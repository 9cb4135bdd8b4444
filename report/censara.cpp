#include "report/censara.h"

namespace report {

const common::ProgramInfo kCensara{
    "censara", "Heretic version of CENSARA",
    "usage: censara\n"
    "Counts what each map of a Heretic WAD holds and appends a text report. It takes no\n"
    "arguments; everything is asked in the dialogue.\n"};

void runCensara(common::Console&, common::Files&) {}

}  // namespace report
