#pragma once
// The workers of the census: each takes the next task that no worker has taken yet, an item
// (a file by what it holds: a WAD, an archive or something else; standard input; or a
// problem) or a member of an open archive, and hands its rows and lines to the ordered output.

#include <cstddef>
#include <vector>

#include "census/archive.h"
#include "census/command_line.h"
#include "census/html_page.h"
#include "census/ordered_output.h"
#include "census/paths.h"

namespace census {

// One worker's part of the census, until every task is done; the workers of one census share
// `work`. memberMemory: how much of an archive's member this worker holds in memory before
// the member goes to a scratch file. Once the output is stopped, the tasks left are only
// finished. Standard input (a PATH "-") is read through the streams. With pages (for the
// HTML page) the records of item i go to pages[i] instead of rows to the output, in the order
// of its files and members, whichever worker examines them.
void runWorker(const std::vector<CensusItem>& items, CensusWork& work, const CensusOptions& options,
               OrderedOutput& output, CensusStreams& streams, std::size_t memberMemory,
               std::vector<std::vector<PageWad>>* pages = nullptr);

}  // namespace census
