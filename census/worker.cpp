#include "census/worker.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "census/archive.h"
#include "census/rows.h"
#include "common/files/file_system.h"
#include "common/files/files.h"
#include "common/program/failure.h"
#include "core/wad.h"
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

class Worker final : public ArchiveVisitor {
 public:
  Worker(const CensusOptions& options, OrderedOutput& output, CensusStreams& streams,
         std::size_t memberMemory, std::vector<std::vector<PageWad>>* pages)
      : options_(options),
        output_(output),
        streams_(streams),
        writer_(options.form, options.choices),
        store_(memberMemory),
        input_(memberMemory),
        pages_(pages) {}

  void examine(std::size_t index, const CensusItem& item) {
    index_ = index;
    page_ = pages_ ? &(*pages_)[index] : nullptr;
    archiveShown_ = &item.shown;
    output_.started(index, item.shown);
    if (item.kind == CensusItem::Kind::Problem) {
      fileLine(PageLine::Kind::Problem, item.shown, item.problem);
    } else if (item.kind == CensusItem::Kind::Standard) {
      examineInput(item.shown);
    } else {
      std::string reason;
      std::unique_ptr<common::OpenFile> file = platform::openPlainFile(item.path, reason);
      if (!file) {
        fileLine(PageLine::Kind::Problem, item.shown, "cannot open: " + reason);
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
    fileLine(PageLine::Kind::Problem, name.empty() ? *archiveShown_ : memberShown(name), reason);
  }

 private:
  // A note or a problem on standard error, and on the page beside the file it is about.
  void fileLine(PageLine::Kind kind, const std::string& shown, std::string_view text) {
    if (kind == PageLine::Kind::Note) {
      output_.note(index_, shown, text);
    } else {
      output_.problem(index_, shown, text);
    }
    if (!page_) return;
    if (page_->empty() || page_->back().file != shown) page_->emplace_back().file = shown;
    page_->back().lines.push_back({kind, std::string(text)});
  }

  // The rows, notes and problems of one WAD, to the output; for the page, its maps to the
  // page's record of the WAD instead of rows.
  class WadSink final : public CensusWadSink {
   public:
    WadSink(Worker& worker, const std::string& shown, PageWad* wad)
        : worker_(worker), shown_(shown), fileText_(censusText(shown)), wad_(wad) {}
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
    void note(const std::string& text) override {
      flush();
      worker_.fileLine(PageLine::Kind::Note, shown_, text);
    }
    void problem(const std::string& text) override {
      flush();
      worker_.fileLine(PageLine::Kind::Problem, shown_, text);
    }
    bool stopped() override { return worker_.output_.stopped(); }

    // The rows so far, to the output: whole rows only, so that an interrupt after them leaves
    // the output whole.
    void flush() {
      worker_.output_.write(worker_.index_, text_);
      text_.clear();
    }
    std::size_t maps() const { return maps_; }
    std::size_t rows() const { return rows_; }

   private:
    Worker& worker_;
    const std::string& shown_;
    const std::string fileText_;
    PageWad* wad_;
    std::string text_;
    std::size_t maps_ = 0;
    std::size_t rows_ = 0;
  };

  std::string memberShown(std::string_view name) const {
    return *archiveShown_ + "::" + std::string(name);
  }

  // Standard input, held as an archive's member is: a zip archive when it starts as one.
  void examineInput(const std::string& shown) {
    input_.clear();
    std::vector<std::uint8_t> block(kChunkBytes);
    bool failed = false;
    std::string reason;
    while (const std::size_t got = streams_.input(block, failed)) {
      if (!input_.append(std::span(block.data(), got), reason)) {
        fileLine(PageLine::Kind::Problem, shown, "standard input cannot be held: " + reason);
        return;
      }
    }
    if (failed) {
      fileLine(PageLine::Kind::Problem, shown, "read error");
      return;
    }
    std::array<std::uint8_t, 4> start{};
    std::size_t got = 0;
    std::unique_ptr<common::OpenFile> file = input_.open();
    if (file->readAt(0, start, got)) got = 0;
    if (got == start.size() && start[0] == 'P' && start[1] == 'K' && start[2] == 3 &&
        start[3] == 4) {
      readArchive(*file, store_, *this);
    } else {
      examineWad(shown, std::move(file));
    }
    input_.clear();
  }

  void examineWad(const std::string& shown, std::unique_ptr<common::OpenFile> file) {
    constexpr int kChannel = 1;
    HeldFileSystem fileSystem(std::move(file));
    common::Files files(fileSystem);
    PageWad* wad = nullptr;
    if (page_) {
      wad = &page_->emplace_back();
      wad->file = shown;
    }
    WadSink sink(*this, shown, wad);
    try {
      files.openFile(shown, kChannel, common::Access::ReadOnly);
      if (wad) wad->bytes = files.fileLength(kChannel);
      std::array<std::uint8_t, core::kWadKindBytes> kind{};
      files.readBytesAt(kChannel, 1, kind);
      const std::string_view text(reinterpret_cast<const char*>(kind.data()), kind.size());
      output_.counted(1, 0, 0);
      if (files.fileLength(kChannel) < kind.size() || !core::isWadKind(text)) {
        sink.problem("not a WAD file (it does not start with IWAD or PWAD)");
        return;
      }
      censusWad(files, kChannel, options_.choices, sink);
    } catch (const common::Failure& failure) {
      sink.problem("read error (" + std::string(common::faultMessage(failure.fault())) + ")");
    }
    output_.counted(0, sink.maps(), sink.rows());
  }

  const CensusOptions& options_;
  OrderedOutput& output_;
  CensusStreams& streams_;
  CensusRowWriter writer_;
  MemberStore store_;
  MemberStore input_;  // standard input, for a PATH "-"
  std::vector<std::vector<PageWad>>* pages_;
  std::vector<PageWad>* page_ = nullptr;  // the records of the item examined, for the page
  std::size_t index_ = 0;
  const std::string* archiveShown_ = nullptr;
};

}  // namespace

void runWorker(const std::vector<CensusItem>& items, std::atomic<std::size_t>& next,
               const CensusOptions& options, OrderedOutput& output, CensusStreams& streams,
               std::size_t memberMemory, std::vector<std::vector<PageWad>>* pages) {
  Worker worker(options, output, streams, memberMemory, pages);
  for (std::size_t index = next++; index < items.size(); index = next++) {
    if (output.stopped()) {
      output.finish(index);  // its rows could not be written
    } else {
      worker.examine(index, items[index]);
    }
  }
}

}  // namespace census
