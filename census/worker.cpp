#include "census/worker.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/content_kind.h"
#include "archive/zip_archive.h"
#include "census/archive.h"
#include "census/html_page.h"
#include "census/rows.h"
#include "common/files/file_system.h"
#include "common/files/files.h"
#include "common/program/failure.h"
#include "platform/platform.h"

namespace census {

namespace {

// Rows are handed on in pieces of about this size.
constexpr std::size_t kChunkBytes = 64 * 1024;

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

// Why a file could not be read: the damage a zip member found, else the fault.
std::string readProblem(const archive::ZipMemberFile* member, common::Fault fault) {
  if (member != nullptr) {
    std::string problem = member->problem();
    if (!problem.empty()) return problem;
  }
  return "read error (" + std::string(common::faultMessage(fault)) + ")";
}

// What is said of a format that is recognised and not read.
std::string refusal(archive::ContentKind kind) {
  const std::string name(archive::contentKindName(kind));
  switch (kind) {
    case archive::ContentKind::SevenZip:
    case archive::ContentKind::Rar:
    case archive::ContentKind::Tar:
      return name + " archives are not read";
    default:
      return name + " files are not read";
  }
}

class Worker {
 public:
  Worker(const CensusOptions& options, OrderedOutput& output, CensusStreams& streams,
         CensusWork& work, std::size_t memberMemory, std::vector<std::vector<PageWad>>* pages)
      : options_(options),
        output_(output),
        streams_(streams),
        work_(work),
        writer_(options.form, options.choices),
        memberMemory_(memberMemory),
        pages_(pages) {
    room_.memoryBytes = memberMemory;
  }

  void run(const std::vector<CensusItem>& items) {
    CensusWork::Task task;
    bool busy = false;
    while (work_.next(task, busy)) {
      if (task.job) {
        examineMember(task.job, task.slot);
      } else {
        examineItem(task.item, items[task.item]);
      }
    }
  }

 private:
  // The rows, notes and problems of one WAD, to its sink; for the page, its maps and lines to
  // the page's record of the WAD instead of rows.
  class WadSink final : public CensusWadSink {
   public:
    WadSink(Worker& worker, const std::string& shown, Sink& sink, PageWad* wad)
        : worker_(worker), shown_(shown), sink_(sink), fileText_(censusText(shown)), wad_(wad) {}
    ~WadSink() override { flush(); }
    WadSink(const WadSink&) = delete;
    WadSink& operator=(const WadSink&) = delete;

    void map(const CensusMap& map) override {
      ++maps_;
      if (wad_) {
        wad_->maps.push_back(map);
        rows_ += map.tallies.size();  // the page shows every group
        return;
      }
      rows_ += worker_.writer_.appendRows(text_, fileText_, map);
      if (text_.size() >= kChunkBytes) flush();
    }
    void note(const std::string& text) override { line(PageLine::Kind::Note, text); }
    void problem(const std::string& text) override { line(PageLine::Kind::Problem, text); }
    bool stopped() override { return worker_.output_.stopped(); }

    // The rows so far, to the output: whole rows only, so that an interrupt after them leaves
    // the output whole.
    void flush() {
      sink_.rows(text_);
      text_.clear();
    }
    std::size_t maps() const { return maps_; }
    std::size_t rows() const { return rows_; }

   private:
    void line(PageLine::Kind kind, const std::string& text) {
      flush();
      sink_.line(kind, shown_, text, wad_ == nullptr);
      if (wad_) wad_->lines.push_back({kind, text});
    }

    Worker& worker_;
    const std::string& shown_;
    Sink& sink_;
    const std::string fileText_;
    PageWad* wad_;
    std::string text_;
    std::size_t maps_ = 0;
    std::size_t rows_ = 0;
  };

  void examineItem(std::size_t index, const CensusItem& item) {
    output_.started(index, item.shown);
    std::unique_ptr<Sink> sink = itemSink(output_, index, pages_ ? &(*pages_)[index] : nullptr);
    if (output_.stopped()) {
      sink->finish();  // its rows could not be written
      return;
    }
    if (item.kind == CensusItem::Kind::Problem) {
      sink->problem(item.shown, item.problem);
      sink->finish();
      return;
    }
    std::unique_ptr<common::OpenFile> file;
    std::string reason;
    if (item.kind == CensusItem::Kind::Standard) {
      file = readInput(reason);
    } else {
      file = platform::openPlainFile(item.path, reason);
      if (!file) reason = "cannot open: " + reason;
    }
    if (!file) {
      sink->problem(item.shown, reason);
      sink->finish();
      return;
    }
    examine(std::move(file), nullptr, item.shown, 0, {index}, std::move(sink));
  }

  // Standard input, held as a file of its own; nullptr with the reason when it cannot be.
  std::unique_ptr<common::OpenFile> readInput(std::string& reason) {
    auto input = std::make_unique<HeldInput>(memberMemory_);
    std::vector<std::uint8_t> block(kChunkBytes);
    bool failed = false;
    while (const std::size_t got = streams_.input(block, failed)) {
      if (!input->hold(std::span(block.data(), got), reason)) {
        reason = "standard input cannot be held: " + reason;
        return nullptr;
      }
    }
    if (failed) {
      reason = "read error";
      return nullptr;
    }
    return input;
  }

  void examineMember(const std::shared_ptr<ArchiveJob>& job, std::size_t slot) {
    const archive::ZipMember& member = job->member(slot);
    const std::string shown = job->shown() + "::" + member.name;
    std::unique_ptr<Sink> sink = ArchiveJob::memberSink(job, slot);
    if (output_.stopped()) {
      sink->finish();
      return;
    }
    output_.started(job->place().front(), shown);
    if (std::string why = member.unreadable(); !why.empty()) {
      sink->note(shown, why);
      sink->finish();
      return;
    }
    std::string reason;
    std::unique_ptr<archive::ZipMemberFile> file = job->zip().openMember(member, room_, reason);
    if (!file) {
      sink->problem(shown, reason);
      sink->finish();
      return;
    }
    const archive::ZipMemberFile* inflating = file.get();
    std::vector<std::size_t> place = job->place();
    place.push_back(slot);
    examine(std::move(file), inflating, shown, job->depth(), std::move(place), std::move(sink));
  }

  // What the file holds decides how it is examined; `depth` counts the archives around it. The
  // sink is finished here, or by the last member of the archive the file turns out to be.
  void examine(std::unique_ptr<common::OpenFile> file, const archive::ZipMemberFile* member,
               const std::string& shown, int depth, std::vector<std::size_t> place,
               std::unique_ptr<Sink> sink) {
    archive::ContentKind kind = archive::ContentKind::Unknown;
    if (const auto fault = archive::kindOfFile(*file, kind)) {
      output_.counted(1, 0, 0);
      sink->problem(shown, readProblem(member, *fault));
    } else if (kind == archive::ContentKind::Zip) {
      if (depth == kArchiveDepth) {
        sink->problem(shown,
                      "an archive inside " + std::to_string(kArchiveDepth) + " others is not read");
      } else if (openArchive(std::move(file), member, shown, depth + 1, std::move(place), sink)) {
        return;  // the archive's last member finishes the sink
      }
    } else {
      output_.counted(1, 0, 0);
      if (kind == archive::ContentKind::Wad) {
        examineWad(shown, std::move(file), member, *sink);
      } else if (kind == archive::ContentKind::Unknown) {
        refuse(*file, shown, "not a WAD file (it does not start with IWAD or PWAD)", *sink);
      } else {
        refuse(*file, shown, refusal(kind), *sink);
      }
    }
    sink->finish();
  }

  // A file opened and not examined: the problem, and for the page its record with its size.
  void refuse(common::OpenFile& file, const std::string& shown, const std::string& problem,
              Sink& sink) {
    if (!pages_) {
      sink.problem(shown, problem);
      return;
    }
    PageWad wad;
    wad.file = shown;
    std::uint64_t length = 0;
    if (!file.length(length)) wad.bytes = length;
    wad.lines.push_back({PageLine::Kind::Problem, problem});
    sink.line(PageLine::Kind::Problem, shown, problem, false);
    sink.page(std::move(wad));
  }

  // Hands the archive's examined members to the workers, with the sink; false, with what is to
  // be said told to the sink, when there are none to hand.
  bool openArchive(std::unique_ptr<common::OpenFile> file, const archive::ZipMemberFile* member,
                   const std::string& shown, int depth, std::vector<std::size_t> place,
                   std::unique_ptr<Sink>& sink) {
    std::string reason;
    const std::shared_ptr<common::OpenFile> held(std::move(file));  // `member` lives as long
    std::shared_ptr<const archive::ZipArchive> zip = archive::ZipArchive::open(held, reason);
    if (!zip) {
      const std::string damage = member != nullptr ? member->problem() : std::string();
      sink->problem(shown, damage.empty() ? reason : damage);
      return false;
    }
    std::vector<std::size_t> examined;
    for (std::size_t i = 0; i < zip->members().size(); ++i) {
      const archive::ZipMember& entry = zip->members()[i];
      if (!entry.folder() && examinedName(entry.name)) examined.push_back(i);
    }
    if (examined.empty()) {
      sink->note(shown, "no WAD in the archive");
      return false;
    }
    work_.open(std::make_shared<ArchiveJob>(std::move(zip), std::move(examined), shown, depth,
                                            std::move(place), std::move(sink)));
    return true;
  }

  void examineWad(const std::string& shown, std::unique_ptr<common::OpenFile> file,
                  const archive::ZipMemberFile* member, Sink& sink) {
    constexpr int kChannel = 1;
    HeldFileSystem fileSystem(std::move(file));
    common::Files files(fileSystem);
    std::optional<PageWad> record;
    if (pages_) {
      record.emplace();
      record->file = shown;
    }
    {
      WadSink wad(*this, shown, sink, record ? &*record : nullptr);
      try {
        files.openFile(shown, kChannel, common::Access::ReadOnly);
        if (record) record->bytes = files.fileLength(kChannel);
        censusWad(files, kChannel, options_.choices, wad);
      } catch (const common::Failure& failure) {
        wad.problem(readProblem(member, failure.fault()));
      }
      wad.flush();
      output_.counted(0, wad.maps(), wad.rows());
    }
    if (record) sink.page(std::move(*record));
  }

  const CensusOptions& options_;
  OrderedOutput& output_;
  CensusStreams& streams_;
  CensusWork& work_;
  CensusRowWriter writer_;
  const std::size_t memberMemory_;
  std::vector<std::vector<PageWad>>* pages_;  // the records of every item, for the page
  archive::MemberRoom room_;
};

}  // namespace

void runWorker(const std::vector<CensusItem>& items, CensusWork& work, const CensusOptions& options,
               OrderedOutput& output, CensusStreams& streams, std::size_t memberMemory,
               std::vector<std::vector<PageWad>>* pages) {
  Worker(options, output, streams, work, memberMemory, pages).run(items);
}

}  // namespace census
