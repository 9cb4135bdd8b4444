#pragma once
// Archives over every worker: the members of an open zip archive are taken by any worker, one
// by one like files, and their rows and lines go out in member order whichever worker
// finishes first. A member that is a zip itself opens as an archive of its own.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_archive.h"
#include "census/html_page.h"
#include "census/ordered_output.h"
#include "common/files/file_system.h"

namespace census {

// Bytes read from a stream (standard input), held as a file of their own: in memory up to the
// limit, beyond it in a scratch file, so memory does not grow with the stream. Reads may come
// from several threads once the bytes are all there.
class HeldInput final : public common::OpenFile {
 public:
  explicit HeldInput(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}
  // False, with the reason, when the bytes could not be kept.
  bool hold(std::span<const std::uint8_t> bytes, std::string& reason);

  std::optional<common::Fault> length(std::uint64_t& bytes) override;
  std::optional<common::Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::size_t& got) override;
  std::optional<common::Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override;
  std::optional<common::Fault> setLength(std::uint64_t) override;
  common::FileIdentity identity() const override { return {}; }

 private:
  const std::size_t memoryLimit_;
  std::vector<std::uint8_t> memory_;
  std::unique_ptr<common::OpenFile> scratch_;
  std::uint64_t length_ = 0;
};

// Archives inside archives are read to this depth; one more is refused.
inline constexpr int kArchiveDepth = 4;

// Where the rows, the lines on standard error and the page's records of one file go, in order.
// finish() is called once, when the file is done. Every member function may be called from
// any worker.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void rows(std::string_view text) = 0;
  // A problem (the census fails) or a note (the status stays) about a file, on standard error
  // and, onPage, on the page beside the file's record (else it is in a record of its own).
  virtual void line(PageLine::Kind kind, const std::string& shown, std::string_view text,
                    bool onPage) = 0;
  // A WAD's record for the page, its lines in it.
  virtual void page(PageWad wad) = 0;
  virtual void finish() = 0;

  void problem(const std::string& shown, std::string_view text) {
    line(PageLine::Kind::Problem, shown, text, true);
  }
  void note(const std::string& shown, std::string_view text) {
    line(PageLine::Kind::Note, shown, text, true);
  }
};

// The sink of one item of the census: the ordered output at the item's place and, for the
// page, the item's records.
std::unique_ptr<Sink> itemSink(OrderedOutput& output, std::size_t index,
                               std::vector<PageWad>* page);

// The examined members of an open archive. The archive's own sink is finished by whichever
// worker finishes its last member.
class ArchiveJob {
 public:
  // `members` are indices into the archive's members, in the archive's order; `place` says
  // where the archive stands in the output (the item, then the member of each archive
  // around it), so that the earliest work is always taken first.
  ArchiveJob(std::shared_ptr<const archive::ZipArchive> zip, std::vector<std::size_t> members,
             std::string shown, int depth, std::vector<std::size_t> place,
             std::unique_ptr<Sink> sink);

  const archive::ZipArchive& zip() const { return *zip_; }
  const archive::ZipMember& member(std::size_t slot) const;
  std::size_t members() const { return members_.size(); }
  const std::string& shown() const { return shown_; }
  int depth() const { return depth_; }
  const std::vector<std::size_t>& place() const { return place_; }

  // The sink of the member in a slot; its text is held until the members before it are done.
  static std::unique_ptr<Sink> memberSink(std::shared_ptr<ArchiveJob> job, std::size_t slot);

 private:
  enum class Kind { Rows, Line, Page };
  struct Piece {
    Kind kind = Kind::Rows;
    std::string text;
    // A line's
    PageLine::Kind line = PageLine::Kind::Problem;
    std::string shown;
    bool onPage = true;
    // A page's record
    std::unique_ptr<PageWad> wad;
  };
  struct Slot {
    std::vector<Piece> held;
    std::size_t heldBytes = 0;
    bool done = false;
  };
  class MemberSink;

  void put(std::size_t slot, Piece piece);
  void finish(std::size_t slot);
  void pass(Piece& piece);

  std::shared_ptr<const archive::ZipArchive> zip_;
  const std::vector<std::size_t> members_;
  const std::string shown_;
  const int depth_;
  const std::vector<std::size_t> place_;
  std::unique_ptr<Sink> sink_;
  std::mutex mutex_;
  std::condition_variable moved_;
  std::size_t head_ = 0;  // the first member not done
  std::vector<Slot> slots_;
};

// The work of a census: its items in order and the members of the archives open now. A worker
// asks for its next task, which is the earliest member of an open archive or else the next
// item; while another worker may still open an archive, it waits rather than end.
class CensusWork {
 public:
  // `grow` is asked for more workers, as many as it is given, when there is work for them.
  CensusWork(std::size_t items, std::function<void(std::size_t)> grow)
      : items_(items), grow_(std::move(grow)) {}
  void grow(std::size_t workers) { grow_(workers); }

  struct Task {
    std::size_t item = 0;             // when job is null
    std::shared_ptr<ArchiveJob> job;  // else its member in slot
    std::size_t slot = 0;
  };
  // The next task; false when every task is done or taken and no worker is busy. Each call
  // ends the caller's previous task.
  bool next(Task& task, bool& busy);
  // An archive whose members are now to be taken.
  void open(std::shared_ptr<ArchiveJob> job);

 private:
  struct Open {
    std::shared_ptr<ArchiveJob> job;
    std::size_t taken = 0;
  };
  const std::size_t items_;
  const std::function<void(std::size_t)> grow_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t nextItem_ = 0;
  std::size_t busy_ = 0;
  std::deque<Open> open_;
};

}  // namespace census
