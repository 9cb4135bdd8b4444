#include "census/census.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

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

}  // namespace

int runCensus(const CensusOptions& options, CensusStreams& streams) {
  const std::vector<CensusItem> items = findCensusItems(options.paths);
  OrderedOutput output(streams, items.size());
  output.header(CensusRowWriter(options.form, options.choices).header());
  const std::size_t jobs =
      std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(items.size(), 1));
  const std::size_t memberShare =
      std::clamp(kMemberMemory / jobs, kMemberShareLow, kMemberShareHigh);

  std::atomic<std::size_t> next = 0;
  const auto work = [&] { runWorker(items, next, options, output, memberShare); };
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < jobs; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are share the work
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
  output.end();
  return output.failed() || output.broken() ? 1 : 0;
}

int censusMain(int argc, const char* const* argv) {
  const platform::CensusStandardStreams standardStreams;
  const CensusArguments arguments =
      parseCensusArguments(argc, argv, std::thread::hardware_concurrency());
  if (!arguments.options) {
    std::fputs(arguments.output.c_str(), stdout);
    std::fputs(arguments.error.c_str(), stderr);
    return std::fflush(stdout) == 0 ? arguments.status : 1;
  }
  static std::array<char, 64 * 1024> outputBuffer;
  std::setvbuf(stdout, outputBuffer.data(), _IOFBF, outputBuffer.size());
  StandardStreams streams;
  if (streams.errorIsTerminal()) platform::eraseErrorLineWhenInterrupted();
  int status = runCensus(*arguments.options, streams);
  if (std::fflush(stdout) != 0 || streams.outputFailed()) {
    std::fputs("censara: standard output: write error\n", stderr);
    status = 1;
  }
  return status;
}

}  // namespace census
