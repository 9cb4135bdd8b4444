#include "common/program.h"
#include "report/censara.h"

int main(int argc, char** argv) { return common::runMain(report::kCensara, argc, argv, report::runCensara); }
