#pragma once
// The census: censara given paths on its command line writes the counts of every map as
// CSV or JSON Lines instead of running its dialogue. Workers examine the paths at once; the
// output is in path order whatever the number of workers.

#include "census/command_line.h"
#include "census/streams.h"

namespace census {

// Runs the census; returns 0, or 1 when some path could not be examined or standard output
// failed (no further path is examined then).
int runCensus(const CensusOptions& options, CensusStreams& streams);

// main() for a census command line: standard output and standard error.
int censusMain(int argc, const char* const* argv);

}  // namespace census
