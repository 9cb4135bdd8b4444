#pragma once
// The rows and problem lines of every item, written in item order whatever order the workers
// finish in, and the progress line on the terminal of standard error.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "census/streams.h"

namespace census {

// The item that is next writes straight through; the others hold their text, and a worker
// whose item holds too much waits until its item is next. Every member function may be
// called from any worker.
class OrderedOutput {
 public:
  OrderedOutput(CensusStreams& streams, std::size_t total);

  // A worker has taken the item: the progress line names the latest one taken.
  void started(std::size_t index, const std::string& shown);
  // The CSV header, before any item.
  void header(std::string_view text);
  void write(std::size_t index, std::string_view text);
  // A line on standard error for the item, "censara: SHOWN: TEXT": a problem makes the
  // census fail, a note does not.
  void problem(std::size_t index, const std::string& shown, std::string_view reason);
  void note(std::size_t index, const std::string& shown, std::string_view text);
  // What a worker examined, for the summary.
  void counted(std::size_t files, std::size_t maps, std::size_t rows);
  void finish(std::size_t index);
  // Takes the progress line away.
  void end();

  bool failed() const { return failed_; }
  // Standard output failed: the rows of the items not yet written are dropped, and no worker
  // waits for its turn any more.
  bool broken() const { return broken_; }
  // Standard output failed, or the census was interrupted: the rows of the items not yet
  // written are dropped. Text given to the output before stays whole.
  bool stopped();
  bool interrupted() const { return interrupted_; }
  // "censara: 3 files, 12 maps, 36 rows, 1 note, 0 problems" and a line end.
  std::string summary() const;

 private:
  enum class Stream { Output, Error };
  struct Piece {
    Stream stream = Stream::Output;
    std::string text;
  };
  struct Slot {
    std::vector<Piece> held;
    std::size_t heldBytes = 0;
    bool done = false;
  };

  Slot& slot(std::size_t index);
  void put(std::size_t index, Stream stream, std::string_view text);
  void flush(Slot& next);
  void emit(Stream stream, std::string_view text);
  void showProgress(bool again);

  CensusStreams& streams_;
  const std::size_t total_;
  const bool progress_;
  const bool outputOnTerminal_;
  const std::size_t columns_;  // the width of the terminal of the progress line
  std::mutex mutex_;
  std::condition_variable moved_;
  std::size_t head_ = 0;
  std::deque<Slot> window_;  // the slots of items head_, head_ + 1, ...
  std::size_t finished_ = 0;
  std::size_t latest_ = 0;
  std::string current_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
  std::atomic<bool> failed_ = false;
  std::atomic<bool> broken_ = false;
  std::atomic<bool> interrupted_ = false;
  std::atomic<std::size_t> files_ = 0;
  std::atomic<std::size_t> maps_ = 0;
  std::atomic<std::size_t> rows_ = 0;
  std::atomic<std::size_t> notes_ = 0;
  std::atomic<std::size_t> problems_ = 0;
};

}  // namespace census
