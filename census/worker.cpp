#include "census/worker.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
      std::array<std::uint8_t, core::kWadKindBytes> kind{};
      files.readBytesAt(kChannel, 1, kind);
      const std::string_view text(reinterpret_cast<const char*>(kind.data()), kind.size());
      if (files.fileLength(kChannel) < kind.size() || !core::isWadKind(text)) {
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

}  // namespace

void runWorker(const std::vector<CensusItem>& items, std::atomic<std::size_t>& next,
               const CensusOptions& options, OrderedOutput& output, std::size_t memberMemory) {
  Worker worker(options, output, memberMemory);
  for (std::size_t index = next++; index < items.size(); index = next++) {
    if (output.broken()) {
      output.finish(index);  // its rows could not be written
    } else {
      worker.examine(index, items[index]);
    }
  }
}

}  // namespace census
