#include "census/ordered_output.h"

#include "census/rows.h"

namespace census {

namespace {

// A file that is not yet next in the output holds at most this much before its worker waits.
constexpr std::size_t kHeldBytes = 1024 * 1024;
constexpr auto kProgressStep = std::chrono::milliseconds(100);
constexpr std::size_t kProgressColumns = 80;  // when the terminal does not say its width

std::size_t progressColumns(CensusStreams& streams) {
  const std::size_t columns = streams.errorColumns();
  return columns == 0 ? kProgressColumns : columns;
}

}  // namespace

OrderedOutput::OrderedOutput(CensusStreams& streams, std::size_t total)
    : streams_(streams),
      total_(total),
      progress_(total > 1 && streams.errorIsTerminal()),
      outputOnTerminal_(streams.outputIsTerminal()),
      columns_(progress_ ? progressColumns(streams) : kProgressColumns) {}

void OrderedOutput::started(std::size_t index, const std::string& shown) {
  std::lock_guard lock(mutex_);
  if (index >= latest_) {
    latest_ = index;
    current_ = shown;
  }
}

void OrderedOutput::header(std::string_view text) {
  std::lock_guard lock(mutex_);
  emit(Stream::Output, text);
}

void OrderedOutput::write(std::size_t index, std::string_view text) {
  put(index, Stream::Output, text);
}

void OrderedOutput::problem(std::size_t index, const std::string& shown, std::string_view reason) {
  failed_ = true;
  ++problems_;
  put(index, Stream::Error, "censara: " + shownText(shown) + ": " + std::string(reason) + "\n");
}

void OrderedOutput::note(std::size_t index, const std::string& shown, std::string_view text) {
  ++notes_;
  put(index, Stream::Error, "censara: " + shownText(shown) + ": " + std::string(text) + "\n");
}

void OrderedOutput::counted(std::size_t files, std::size_t maps, std::size_t rows) {
  files_ += files;
  maps_ += maps;
  rows_ += rows;
}

std::string OrderedOutput::summary() const {
  const auto count = [](std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  return "censara: " + count(files_, "file", "files") + ", " + count(maps_, "map", "maps") + ", " +
         count(rows_, "row", "rows") + ", " + count(notes_, "note", "notes") + ", " +
         count(problems_, "problem", "problems") + "\n";
}

bool OrderedOutput::stopped() {
  if (!interrupted_ && streams_.interruption() != 0) {
    interrupted_ = true;
    std::lock_guard lock(mutex_);
    moved_.notify_all();
  }
  return broken_ || interrupted_;
}

void OrderedOutput::finish(std::size_t index) {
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

void OrderedOutput::end() {
  std::lock_guard lock(mutex_);
  if (shown_) streams_.progress({});
  shown_ = false;
}

OrderedOutput::Slot& OrderedOutput::slot(std::size_t index) {
  while (window_.size() <= index - head_) window_.emplace_back();
  return window_[index - head_];
}

void OrderedOutput::put(std::size_t index, Stream stream, std::string_view text) {
  if (text.empty() || (stopped() && stream == Stream::Output)) return;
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
  if (own.heldBytes >= kHeldBytes)
    moved_.wait(lock, [&] { return head_ == index || broken_ || interrupted_; });
}

void OrderedOutput::flush(Slot& next) {
  for (const Piece& piece : next.held) emit(piece.stream, piece.text);
  next.held.clear();
  next.heldBytes = 0;
}

// The progress line is taken away for what goes to its terminal and drawn again after it.
void OrderedOutput::emit(Stream stream, std::string_view text) {
  const bool onProgressTerminal = stream == Stream::Error || outputOnTerminal_;
  if (shown_ && onProgressTerminal) {
    streams_.progress({});
    shown_ = false;
  }
  if (stream == Stream::Error) {
    streams_.error(text);
  } else if (broken_ || interrupted_) {
    // Once the census is to end, nothing more goes out: what went out are whole rows.
  } else if (!streams_.output(text)) {
    broken_ = true;
    moved_.notify_all();
  }
  if (onProgressTerminal) showProgress(true);
}

// "censara: 12/2000 NAME" on standard error, at most ten times a second.
void OrderedOutput::showProgress(bool again) {
  if (!progress_ || finished_ == total_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!again && shown_ && now - lastProgress_ < kProgressStep) return;
  lastProgress_ = now;
  // The line stays a column short of the terminal's width: a wider one wraps, and the
  // erasing would take away only its last row. A name has no fewer bytes than columns.
  std::string line = "censara: " + std::to_string(finished_) + "/" + std::to_string(total_) + " ";
  const std::size_t room = columns_ - 1;
  std::string name = shownText(current_);
  if (line.size() + name.size() > room) {
    const std::size_t left = room > line.size() + 3 ? room - line.size() - 3 : 0;
    std::size_t cut = name.size() - left;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
    name = left == 0 ? std::string() : "..." + name.substr(cut);
  }
  line += name;
  if (line.size() > room) line.resize(room);  // the counts alone are too wide: ASCII
  streams_.progress(line);
  shown_ = true;
}

}  // namespace census
