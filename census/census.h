#pragma once
// The census: censara given paths on its command line writes the counts of every map as
// CSV or JSON Lines instead of running its dialogue. Workers examine the paths at once; the
// output is in path order whatever the number of workers.

#include "census/command_line.h"
#include "census/streams.h"

namespace census {

// Runs the census; returns 0, or 1 when some path could not be examined, a file is damaged or
// standard output failed (no further path is examined then), 2 when the --files-from list
// cannot be read, or the streams' interruption status when the census was interrupted (the
// output then ends after a whole row).
int runCensus(const CensusOptions& options, CensusStreams& streams);

// main() for a census command line: standard output and standard error.
int censusMain(int argc, const char* const* argv);

}  // namespace census
