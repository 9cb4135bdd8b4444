#include "report/census.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <CLI/CLI.hpp>

#include "common/files/files.h"
#include "common/program/failure.h"
#include "platform/platform.h"
#include "report/census_archive.h"

namespace report {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSynopsis =
    "usage: censara --csv  [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --json [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --help | --version\n";

// Rows are handed on in pieces of about this size.
constexpr std::size_t kChunkBytes = 64 * 1024;
// A file that is not yet next in the output holds at most this much before its worker waits.
constexpr std::size_t kHeldBytes = 1024 * 1024;
// The members of archives held in memory, shared by all workers; beyond a worker's share a
// member goes to a scratch file.
constexpr std::size_t kMemberMemory = 8 * 1024 * 1024;
constexpr std::size_t kMemberShareLow = 256 * 1024;
constexpr std::size_t kMemberShareHigh = 4 * 1024 * 1024;
constexpr auto kProgressStep = std::chrono::milliseconds(100);
constexpr std::size_t kProgressColumns = 80;  // when the terminal does not say its width

// A path as UTF-8 bytes: on POSIX its bytes as they are, on Windows its wide text converted
// (which never fails, as the narrow form may).
std::string pathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The path of UTF-8 text, the other way round.
fs::path pathOf(const std::string& text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string joinShown(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

// A name as standard error shows it: valid UTF-8 as in the rows, and every control character
// a question mark, so that a line end or an escape sequence in a name can neither split its
// line nor reach the terminal as a command.
std::string errorText(std::string_view name) {
  std::string text = censusText(name);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

CensusItem::Kind kindOfName(std::string_view name) {
  return endsWithNoCase(name, ".zip") ? CensusItem::Kind::Archive : CensusItem::Kind::Wad;
}

CensusItem problemItem(const std::string& shown, std::string reason) {
  return {CensusItem::Kind::Problem, shown, shown, std::move(reason)};
}

// Every file in the folder and below whose name ends in .wad or .zip, and every folder that
// could not be read; links to folders are not followed. Depth-first with a stack of its own,
// so a deep tree needs no deep recursion.
void findInFolder(const std::string& root, std::vector<CensusItem>& found) {
  std::vector<std::pair<fs::path, std::string>> pending{{pathOf(root), root}};
  while (!pending.empty()) {
    const auto [folder, shown] = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
      found.push_back(problemItem(shown, "cannot read the folder: " + error.message()));
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const std::string name = pathText(it->path().filename());
      const std::string childShown = joinShown(shown, name);
      std::error_code statusError;
      const fs::file_type type = it->symlink_status(statusError).type();
      if (type == fs::file_type::directory) {
        pending.emplace_back(it->path(), childShown);
        continue;
      }
      if (!endsWithNoCase(name, ".wad") && !endsWithNoCase(name, ".zip")) continue;
      if (type == fs::file_type::symlink &&
          fs::status(it->path(), statusError).type() == fs::file_type::directory)
        continue;
      found.push_back({kindOfName(name), pathText(it->path()), childShown, {}});
    }
    if (error) found.push_back(problemItem(shown, "cannot read the folder: " + error.message()));
  }
}

std::size_t progressColumns(CensusStreams& streams) {
  const std::size_t columns = streams.errorColumns();
  return columns == 0 ? kProgressColumns : columns;
}

// The rows and problem lines of every item, written in item order whatever order the
// workers finish in. The item that is next writes straight through; the others hold their
// text, and a worker whose item holds too much waits until its item is next.
class OrderedOutput {
 public:
  OrderedOutput(CensusStreams& streams, std::size_t total)
      : streams_(streams),
        total_(total),
        progress_(total > 1 && streams.errorIsTerminal()),
        outputOnTerminal_(streams.outputIsTerminal()),
        columns_(progress_ ? progressColumns(streams) : kProgressColumns) {}

  void started(std::size_t index, const std::string& shown) {
    std::lock_guard lock(mutex_);
    if (index >= latest_) {
      latest_ = index;
      current_ = shown;
    }
  }

  // The CSV header, before any item.
  void header(std::string_view text) {
    std::lock_guard lock(mutex_);
    emit(Stream::Output, text);
  }

  void write(std::size_t index, std::string_view text) { put(index, Stream::Output, text); }

  void problem(std::size_t index, const std::string& shown, std::string_view reason) {
    failed_ = true;
    put(index, Stream::Error, "censara: " + errorText(shown) + ": " + std::string(reason) + "\n");
  }

  void finish(std::size_t index) {
    std::lock_guard lock(mutex_);
    slot(index).done = true;
    ++finished_;
    while (head_ < total_ && !window_.empty() && window_.front().done) {
      window_.pop_front();
      ++head_;
      if (!window_.empty()) flush(window_.front());
    }
    showProgress(false);
    moved_.notify_all();
  }

  void end() {
    std::lock_guard lock(mutex_);
    if (shown_) streams_.error("\r\x1b[K");
    shown_ = false;
  }

  bool failed() const { return failed_; }
  // Standard output failed: the rows of the items not yet written are dropped, and no worker
  // waits for its turn any more.
  bool broken() const { return broken_; }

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

  Slot& slot(std::size_t index) {
    while (window_.size() <= index - head_) window_.emplace_back();
    return window_[index - head_];
  }

  void put(std::size_t index, Stream stream, std::string_view text) {
    if (text.empty() || (broken_ && stream == Stream::Output)) return;
    std::unique_lock lock(mutex_);
    if (index == head_) {
      emit(stream, text);
      return;
    }
    Slot& own = slot(index);
    if (!own.held.empty() && own.held.back().stream == stream) {
      own.held.back().text += text;
    } else {
      own.held.push_back({stream, std::string(text)});
    }
    own.heldBytes += text.size();
    if (own.heldBytes >= kHeldBytes) moved_.wait(lock, [&] { return head_ == index || broken_; });
  }

  void flush(Slot& next) {
    for (const Piece& piece : next.held) emit(piece.stream, piece.text);
    next.held.clear();
    next.heldBytes = 0;
  }

  // The progress line is taken away for what goes to its terminal and drawn again after it.
  void emit(Stream stream, std::string_view text) {
    const bool onProgressTerminal = stream == Stream::Error || outputOnTerminal_;
    if (shown_ && onProgressTerminal) {
      streams_.error("\r\x1b[K");
      shown_ = false;
    }
    if (stream == Stream::Error) {
      streams_.error(text);
    } else if (!broken_ && !streams_.output(text)) {
      broken_ = true;
      moved_.notify_all();
    }
    if (onProgressTerminal) showProgress(true);
  }

  // "censara: 12/2000 NAME" on standard error, at most ten times a second.
  void showProgress(bool again) {
    if (!progress_ || finished_ == total_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!again && shown_ && now - lastProgress_ < kProgressStep) return;
    lastProgress_ = now;
    // The line stays a column short of the terminal's width: a wider one wraps, and the
    // erasing would take away only its last row. A name has no fewer bytes than columns.
    std::string line = "censara: " + std::to_string(finished_) + "/" + std::to_string(total_) + " ";
    const std::size_t room = columns_ - 1;
    std::string name = errorText(current_);
    if (line.size() + name.size() > room) {
      const std::size_t left = room > line.size() + 3 ? room - line.size() - 3 : 0;
      std::size_t cut = name.size() - left;
      while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
      name = left == 0 ? std::string() : "..." + name.substr(cut);
    }
    line += name;
    if (line.size() > room) line.resize(room);  // the counts alone are too wide: ASCII
    streams_.error("\r" + line + "\x1b[K");
    shown_ = true;
  }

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
};

// The one file of a WAD examination, handed to the channel layer whatever name it asks for.
class HeldFileSystem final : public common::FileSystem {
 public:
  explicit HeldFileSystem(std::unique_ptr<common::OpenFile> file) : file_(std::move(file)) {}
  std::unique_ptr<common::OpenFile> open(std::string_view, common::Access,
                                         common::Fault& fault) override {
    fault = common::Fault::PathFileAccess;
    return std::move(file_);
  }

 private:
  std::unique_ptr<common::OpenFile> file_;
};

class Worker final : public ArchiveVisitor {
 public:
  Worker(const CensusOptions& options, OrderedOutput& output, std::size_t memberMemory)
      : options_(options),
        output_(output),
        writer_(options.form, options.choices),
        store_(memberMemory) {}

  void examine(std::size_t index, const CensusItem& item) {
    index_ = index;
    archiveShown_ = &item.shown;
    output_.started(index, item.shown);
    if (item.kind == CensusItem::Kind::Problem) {
      output_.problem(index, item.shown, item.problem);
    } else {
      std::string reason;
      std::unique_ptr<common::OpenFile> file = platform::openPlainFile(item.path, reason);
      if (!file) {
        output_.problem(index, item.shown, "cannot open: " + reason);
      } else if (item.kind == CensusItem::Kind::Wad) {
        examineWad(item.shown, std::move(file));
      } else {
        readArchive(*file, store_, *this);
      }
    }
    output_.finish(index);
  }

  void member(std::string_view name, std::unique_ptr<common::OpenFile> file) override {
    examineWad(memberShown(name), std::move(file));
  }
  void problem(std::string_view name, std::string_view reason) override {
    output_.problem(index_, name.empty() ? *archiveShown_ : memberShown(name), reason);
  }

 private:
  std::string memberShown(std::string_view name) const {
    return *archiveShown_ + "::" + std::string(name);
  }

  void examineWad(const std::string& shown, std::unique_ptr<common::OpenFile> file) {
    constexpr int kChannel = 1;
    HeldFileSystem fileSystem(std::move(file));
    common::Files files(fileSystem);
    std::string rows;
    try {
      files.openFile(shown, kChannel, common::Access::ReadOnly);
      std::array<std::uint8_t, kWadKindBytes> kind{};
      files.readBytesAt(kChannel, 1, kind);
      const std::string_view text(reinterpret_cast<const char*>(kind.data()), kind.size());
      if (files.fileLength(kChannel) < kind.size() || !isWadKind(text)) {
        output_.problem(index_, shown, "not a WAD file (it does not start with IWAD or PWAD)");
        return;
      }
      const std::string fileText = censusText(shown);
      censusWad(files, kChannel, options_.choices, [&](const CensusMap& map) {
        writer_.appendRows(rows, fileText, map);
        if (rows.size() >= kChunkBytes) {
          output_.write(index_, rows);
          rows.clear();
        }
      });
      output_.write(index_, rows);
    } catch (const common::Failure& failure) {
      output_.write(index_, rows);
      output_.problem(index_, shown,
                      "read error (" + std::string(common::faultMessage(failure.fault())) + ")");
    }
  }

  const CensusOptions& options_;
  OrderedOutput& output_;
  CensusRowWriter writer_;
  MemberStore store_;
  std::size_t index_ = 0;
  const std::string* archiveShown_ = nullptr;
};

class StandardStreams final : public CensusStreams {
 public:
  // Rows come in whole rows; on a terminal each piece is written at once, so that the
  // progress line drawn after it never stands on a row the buffer had cut in two.
  bool output(std::string_view text) override {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) outputFailed_ = true;
    if (outputOnTerminal_ && std::fflush(stdout) != 0) outputFailed_ = true;
    return !outputFailed_;
  }
  void error(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  bool outputIsTerminal() override { return platform::standardOutputIsTerminal(); }
  bool errorIsTerminal() override { return platform::standardErrorIsTerminal(); }
  std::size_t errorColumns() override { return platform::standardErrorColumns(); }
  bool outputFailed() const { return outputFailed_; }

 private:
  const bool outputOnTerminal_ = platform::standardOutputIsTerminal();
  bool outputFailed_ = false;
};

}  // namespace

bool isCensusCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return false;
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "--version") return false;
  }
  return true;
}

CensusArguments parseCensusArguments(int argc, const char* const* argv, std::size_t defaultJobs) {
  CLI::App app{"", "censara"};
  app.set_help_flag("--help");
  bool csv = false;
  bool json = false;
  bool multiplayer = false;
  int skill = 7;
  std::size_t jobs = std::max<std::size_t>(defaultJobs, 1);
  std::vector<std::string> paths;
  CLI::Option* csvFlag = app.add_flag("--csv", csv);
  CLI::Option* jsonFlag = app.add_flag("--json", json);
  csvFlag->excludes(jsonFlag);
  app.add_option("--skill", skill)->check(CLI::Range(1, 7));
  app.add_flag("--multiplayer", multiplayer);
  app.add_option("--jobs", jobs)
      ->check(CLI::Validator(
          [](const std::string& text) {
            std::size_t number = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            const bool whole = error == std::errc() && end == text.data() + text.size();
            return whole && number >= 1 ? std::string() : "a whole number from 1 up is needed";
          },
          "N"));
  // No PATH is checked after the parse, so that an unknown option is named as such first.
  app.add_option("PATH", paths);

  CensusArguments result;
  const auto refuse = [&](const std::string& why) {
    result.status = 2;
    result.error = "censara: " + why + "\n" + std::string(kSynopsis);
    return result;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.output = std::string(kCensusUsage);
    return result;
  } catch (const CLI::ParseError& error) {
    return refuse(error.what());
  }
  if (!csv && !json) return refuse("--csv or --json is needed");
  if (paths.empty()) return refuse("a PATH is needed");
  CensusOptions options;
  options.form = json ? CensusForm::Json : CensusForm::Csv;
  options.choices.skill = static_cast<core::SkillChoice>(skill);
  options.choices.multiplayer =
      multiplayer ? core::Multiplayer::Include : core::Multiplayer::Exclude;
  options.jobs = jobs;
  options.paths = std::move(paths);
  result.options = std::move(options);
  return result;
}

std::vector<CensusItem> findCensusItems(const std::vector<std::string>& paths) {
  std::vector<CensusItem> items;
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(path), error);
    if (status.type() == fs::file_type::not_found || (error && !fs::exists(status))) {
      items.push_back(problemItem(
          path, "cannot open: " + (error ? error.message() : std::string("not found"))));
    } else if (status.type() == fs::file_type::directory) {
      std::vector<CensusItem> found;
      findInFolder(path, found);
      std::stable_sort(found.begin(), found.end(),
                       [](const CensusItem& a, const CensusItem& b) { return a.shown < b.shown; });
      std::move(found.begin(), found.end(), std::back_inserter(items));
    } else {
      items.push_back({kindOfName(path), path, path, {}});
    }
  }
  return items;
}

int runCensus(const CensusOptions& options, CensusStreams& streams) {
  const std::vector<CensusItem> items = findCensusItems(options.paths);
  OrderedOutput output(streams, items.size());
  output.header(CensusRowWriter(options.form, options.choices).header());
  const std::size_t jobs =
      std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(items.size(), 1));
  const std::size_t memberShare =
      std::clamp(kMemberMemory / jobs, kMemberShareLow, kMemberShareHigh);

  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    Worker worker(options, output, memberShare);
    for (std::size_t index = next++; index < items.size(); index = next++) {
      if (output.broken()) {
        output.finish(index);  // its rows could not be written
      } else {
        worker.examine(index, items[index]);
      }
    }
  };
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

}  // namespace report
