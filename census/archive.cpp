/*
 * Lets several workers examine the members of archives at once while the output still leaves in
 * member order. A member's text goes through its sink to ArchiveJob::put, which passes it straight
 * on for the slot at head_ and holds it for a later slot; ArchiveJob::finish moves head_ on and
 * lets out what has come due. CensusWork hands out the tasks and counts busy workers to tell a
 * pause from the end. HeldInput keeps a stream's bytes readable at any offset.
 */
#include "census/archive.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace census {

namespace {

// A member that is not yet next in its archive holds at most this much before its worker
// waits, as a file does in the ordered output.
constexpr std::size_t kHeldBytes = 1024 * 1024;

class ItemSink final : public Sink {
 public:
  ItemSink(OrderedOutput& output, std::size_t index, std::vector<PageWad>* page)
      : output_(output), index_(index), page_(page) {}
  void rows(std::string_view text) override { output_.write(index_, text); }
  void line(PageLine::Kind kind, const std::string& shown, std::string_view text,
            bool onPage) override {
    if (kind == PageLine::Kind::Note) {
      output_.note(index_, shown, text);
    } else {
      output_.problem(index_, shown, text);
    }
    if (!page_ || !onPage) return;
    // A line joins the last record while it is about the same file, so a problem and a note in a
    // row share a record; another file starts a new one.
    if (page_->empty() || page_->back().file != shown) page_->emplace_back().file = shown;
    page_->back().lines.push_back({kind, std::string(text)});
  }
  void page(PageWad wad) override {
    if (page_) page_->push_back(std::move(wad));
  }
  void finish() override { output_.finish(index_); }

 private:
  OrderedOutput& output_;
  const std::size_t index_;
  std::vector<PageWad>* page_;
};

}  // namespace

bool HeldInput::hold(std::span<const std::uint8_t> bytes, std::string& reason) {
  // The min keeps the unsigned subtraction from wrapping. With a limit of 100 and 80 bytes held,
  // 20 more stay in memory and 21 move everything to the scratch file, which then takes the rest
  // of the stream.
  if (!scratch_ && bytes.size() > memoryLimit_ - std::min(memoryLimit_, memory_.size())) {
    scratch_ = platform::makeScratchFile(reason);
    if (!scratch_) return false;
    if (scratch_->writeAt(0, memory_)) {
      reason = "the temporary file could not be written";
      return false;
    }
    memory_.clear();
    memory_.shrink_to_fit();
  }
  if (scratch_) {
    if (scratch_->writeAt(length_, bytes)) {
      reason = "the temporary file could not be written";
      return false;
    }
  } else {
    memory_.insert(memory_.end(), bytes.begin(), bytes.end());
  }
  length_ += bytes.size();
  return true;
}

std::optional<common::Fault> HeldInput::length(std::uint64_t& bytes) {
  bytes = length_;
  return std::nullopt;
}

std::optional<common::Fault> HeldInput::readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                               std::size_t& got) {
  if (scratch_) return scratch_->readAt(offset, out, got);
  got = 0;
  if (offset >= memory_.size()) return std::nullopt;
  // Near the end the count is short without a fault: with 10 bytes held, offset 8 and room for 4,
  // got is 2. The return above keeps the subtraction from wrapping.
  got = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), memory_.size() - offset));
  std::memcpy(out.data(), memory_.data() + offset, got);
  return std::nullopt;
}

std::optional<common::Fault> HeldInput::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
  return common::Fault::PathFileAccess;
}

std::optional<common::Fault> HeldInput::setLength(std::uint64_t) {
  return common::Fault::PathFileAccess;
}

std::unique_ptr<Sink> itemSink(OrderedOutput& output, std::size_t index,
                               std::vector<PageWad>* page) {
  return std::make_unique<ItemSink>(output, index, page);
}

class ArchiveJob::MemberSink final : public Sink {
 public:
  // Shared ownership keeps the job alive while a member's sink exists, even after CensusWork has
  // dropped it.
  MemberSink(std::shared_ptr<ArchiveJob> job, std::size_t slot)
      : job_(std::move(job)), slot_(slot) {}
  void rows(std::string_view text) override {
    if (text.empty()) return;
    Piece piece;
    piece.text = text;
    job_->put(slot_, std::move(piece));
  }
  void line(PageLine::Kind kind, const std::string& shown, std::string_view text,
            bool onPage) override {
    Piece piece;
    piece.kind = Kind::Line;
    piece.text = text;
    piece.line = kind;
    piece.shown = shown;
    piece.onPage = onPage;
    job_->put(slot_, std::move(piece));
  }
  void page(PageWad wad) override {
    Piece piece;
    piece.kind = Kind::Page;
    piece.wad = std::make_unique<PageWad>(std::move(wad));
    job_->put(slot_, std::move(piece));
  }
  void finish() override { job_->finish(slot_); }

 private:
  std::shared_ptr<ArchiveJob> job_;
  const std::size_t slot_;
};

ArchiveJob::ArchiveJob(std::shared_ptr<const archive::ZipArchive> zip,
                       std::vector<std::size_t> members, std::string shown, int depth,
                       std::vector<std::size_t> place, std::unique_ptr<Sink> sink)
    : zip_(std::move(zip)),
      members_(std::move(members)),
      shown_(std::move(shown)),
      depth_(depth),
      place_(std::move(place)),
      sink_(std::move(sink)),
      slots_(members_.size()) {}

const archive::ZipMember& ArchiveJob::member(std::size_t slot) const {
  return zip_->members()[members_[slot]];
}

std::unique_ptr<Sink> ArchiveJob::memberSink(std::shared_ptr<ArchiveJob> job, std::size_t slot) {
  return std::make_unique<MemberSink>(std::move(job), slot);
}

// Called by put and finish with mutex_ held, so pieces reach sink_ one at a time. A page's record
// is moved out, so a piece can be passed once.
void ArchiveJob::pass(Piece& piece) {
  switch (piece.kind) {
    case Kind::Rows:
      sink_->rows(piece.text);
      break;
    case Kind::Line:
      sink_->line(piece.line, piece.shown, piece.text, piece.onPage);
      break;
    case Kind::Page:
      sink_->page(std::move(*piece.wad));
      break;
  }
}

// The member that is next passes its text straight on (the archive's own sink holds it if the
// archive is not next in its turn); the others hold theirs.
void ArchiveJob::put(std::size_t slot, Piece piece) {
  std::unique_lock lock(mutex_);
  if (slot == head_) {
    pass(piece);
    return;
  }
  Slot& own = slots_[slot];
  own.heldBytes += piece.text.size();
  // Rows merge only with rows directly before them; a line or page record in between keeps its
  // place, so rows, rows, line, rows become three pieces.
  if (!own.held.empty() && piece.kind == Kind::Rows && own.held.back().kind == Kind::Rows) {
    own.held.back().text += piece.text;
  } else {
    own.held.push_back(std::move(piece));
  }
  // The piece is stored before the wait, so a member can exceed the limit by its last piece.
  // finish empties the slot when it becomes head_, so nothing is left to pass on after waking.
  if (own.heldBytes >= kHeldBytes) moved_.wait(lock, [&] { return head_ == slot; });
}

void ArchiveJob::finish(std::size_t slot) {
  bool all = false;
  {
    std::lock_guard lock(mutex_);
    slots_[slot].done = true;
    // If slots 1 and 2 are done when slot 0 finishes, head_ goes to 3 and slots 1, 2 and 3 are
    // flushed in turn. Slot 3 is flushed though unfinished, because its later pieces go straight
    // to the sink and must not overtake the held ones.
    while (head_ < slots_.size() && slots_[head_].done) {
      ++head_;
      if (head_ < slots_.size()) {
        Slot& next = slots_[head_];
        for (Piece& piece : next.held) pass(piece);
        next.held.clear();
        next.held.shrink_to_fit();
        next.heldBytes = 0;
      }
    }
    all = head_ == slots_.size();
    moved_.notify_all();
  }
  // The last member's worker finishes the archive; the archive's members are done with.
  if (all) sink_->finish();
}

bool CensusWork::next(Task& task, bool& busy) {
  std::unique_lock lock(mutex_);
  // The flag is the caller's own and is true after it was given a task. Waiting workers are woken
  // because the last busy one going idle is what lets them end.
  if (busy) {
    busy = false;
    --busy_;
    changed_.notify_all();
  }
  for (;;) {
    // The archive that stands first in the output, of those with members left.
    auto first = open_.end();
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (first == open_.end() || it->job->place() < first->job->place()) first = it;
    if (first != open_.end()) {
      task = {0, first->job, first->taken++};
      if (first->taken == first->job->members()) open_.erase(first);
      busy = true;
      ++busy_;
      return true;
    }
    if (nextItem_ < items_) {
      task = {nextItem_++, nullptr, 0};
      busy = true;
      ++busy_;
      return true;
    }
    if (busy_ == 0) return false;
    changed_.wait(lock);
  }
}

void CensusWork::open(std::shared_ptr<ArchiveJob> job) {
  const std::size_t members = job->members();
  // An empty job must not enter open_: next would hand out slot 0, which does not exist. Nothing
  // here finishes its sink either.
  if (members == 0) return;
  {
    std::lock_guard lock(mutex_);
    open_.push_back({std::move(job), 0});
    changed_.notify_all();
  }
  // The worker that opened the archive takes one member; the others are for more workers.
  grow_(members - 1);
}

}  // namespace census
