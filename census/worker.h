#pragma once
// The workers of the census: each takes the next item that no worker has taken yet, a WAD,
// a zip archive whose WAD members it examines one by one, or a problem, and hands its rows
// and problem lines to the ordered output.

#include <atomic>
#include <cstddef>
#include <vector>

#include "census/command_line.h"
#include "census/html_page.h"
#include "census/ordered_output.h"
#include "census/paths.h"

namespace census {

// One worker's part of the census, until every item is taken; the workers of one census share
// `next`. memberMemory: how much of an archive's member this worker holds in memory before
// the member goes to a scratch file. Once the output is broken, the items left are only
// finished. Standard input (a PATH "-") is read through the streams. With pages (for the
// HTML page) the records of item i go to pages[i] instead of rows to the output; each item's
// element is only touched by the worker that takes it.
void runWorker(const std::vector<CensusItem>& items, std::atomic<std::size_t>& next,
               const CensusOptions& options, OrderedOutput& output, CensusStreams& streams,
               std::size_t memberMemory, std::vector<std::vector<PageWad>>* pages = nullptr);

}  // namespace census
