#include "census/census.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "census/html_page.h"
#include "census/ordered_output.h"
#include "census/paths.h"
#include "census/rows.h"
#include "census/worker.h"
#include "platform/platform.h"

namespace census {

namespace {

// The members of archives held in memory, shared by all workers; beyond a worker's share a
// member goes to a scratch file.
constexpr std::size_t kMemberMemory = 8 * 1024 * 1024;
constexpr std::size_t kMemberShareLow = 256 * 1024;
constexpr std::size_t kMemberShareHigh = 4 * 1024 * 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;

// The whole list of a --files-from FILE, read in blocks; false with the reason when it
// cannot be read.
bool readList(const std::string& name, CensusStreams& streams, std::string& list,
              std::string& reason) {
  std::vector<std::uint8_t> block(kBlockBytes);
  if (name == "-") {
    bool failed = false;
    while (const std::size_t got = streams.input(block, failed))
      list.append(reinterpret_cast<const char*>(block.data()), got);
    if (failed) reason = "read error";
    return !failed;
  }
  const std::unique_ptr<common::OpenFile> file = platform::openPlainFile(name, reason);
  if (!file) return false;
  for (std::uint64_t at = 0;; at += block.size()) {
    std::size_t got = 0;
    if (file->readAt(at, block, got)) {
      reason = "read error";
      return false;
    }
    list.append(reinterpret_cast<const char*>(block.data()), got);
    if (got < block.size()) return true;
  }
}

}  // namespace

int runCensus(const CensusOptions& options, CensusStreams& streams) {
  std::vector<std::string> paths = options.paths;
  if (options.filesFrom) {
    std::string list;
    std::string reason;
    if (!readList(*options.filesFrom, streams, list, reason)) {
      streams.error("censara: --files-from " + shownText(*options.filesFrom) + ": " + reason +
                    "\n");
      return 2;
    }
    for (std::string& path : pathsOfList(list, options.nullSeparated))
      paths.push_back(std::move(path));
  }
  const std::vector<CensusItem> items = findCensusItems(paths);
  OrderedOutput output(streams, items.size());
  if (options.form == CensusForm::Csv && options.header)
    output.header(CensusRowWriter(options.form, options.choices).header());
  const std::size_t jobs = std::max<std::size_t>(std::min(options.jobs, options.processors), 1);
  const std::size_t memberShare =
      std::clamp(kMemberMemory / jobs, kMemberShareLow, kMemberShareHigh);

  // The page holds every record until the last item is examined.
  const bool page = options.form == CensusForm::Html;
  std::vector<std::vector<PageWad>> pages(page ? items.size() : 0);
  // A worker for each item to begin with, as many as the jobs allow; an archive whose members
  // are more than the workers there are starts more.
  std::mutex threadsMutex;
  std::vector<std::thread> threads;
  std::size_t workers = 1;
  const auto work = [&](CensusWork& tasks) {
    runWorker(items, tasks, options, output, streams, memberShare, page ? &pages : nullptr);
  };
  CensusWork tasks(items.size(), [&](std::size_t wanted) {
    std::lock_guard lock(threadsMutex);
    for (; wanted > 0 && workers < jobs; --wanted) {
      try {
        threads.emplace_back(work, std::ref(tasks));
      } catch (const std::system_error&) {
        workers = jobs;  // no more threads: the ones there are share the work
        break;
      }
      ++workers;
    }
  });
  tasks.grow(items.size() - std::min<std::size_t>(items.size(), 1));
  work(tasks);
  {
    // Every task is done: no worker starts another.
    std::lock_guard lock(threadsMutex);
    for (std::thread& thread : threads) thread.join();
  }
  output.end();
  // An interrupted census writes no page: a page without the files not yet examined would
  // look whole.
  bool pageFailed = false;
  if (page && !output.interrupted()) {
    std::vector<PageWad> wads;
    for (std::vector<PageWad>& item : pages)
      std::move(item.begin(), item.end(), std::back_inserter(wads));
    pages.clear();
    pageFailed = !writeHtmlPage(wads, options.choices.multiplayer,
                                [&](std::string_view piece) { return streams.output(piece); });
  }
  if (streams.errorIsTerminal()) streams.error(output.summary());
  // An interrupt while the page is written lets it end whole, and still ends the census as
  // an interrupt.
  if (output.interrupted() || (page && streams.interruption() != 0)) return streams.interruption();
  return output.failed() || output.broken() || pageFailed ? 1 : 0;
}

int censusMain(int argc, const char* const* argv) {
  const platform::CensusStandardStreams standardStreams;
  const CensusArguments arguments = parseCensusArguments(argc, argv, platform::usableProcessors());
  if (!arguments.options) {
    std::fputs(arguments.output.c_str(), stdout);
    std::fputs(arguments.error.c_str(), stderr);
    return std::fflush(stdout) == 0 ? arguments.status : 1;
  }
  static std::array<char, 64 * 1024> outputBuffer;
  std::setvbuf(stdout, outputBuffer.data(), _IOFBF, outputBuffer.size());
  // An interrupt ends the census where its output is whole, not in the middle of a row.
  platform::watchInterruptions();
  StandardStreams streams;
  int status = runCensus(*arguments.options, streams);
  if (std::fflush(stdout) != 0 || streams.outputFailed()) {
    std::fputs("censara: standard output: write error\n", stderr);
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace census
