// File failures in the middle of a report run: a disk that fills up, opens that are refused,
// report names that cannot be written. Each ends censara through the failure report with
// status 1, leaves in the report file every whole lump written before, and changes nothing
// else. The faults are injected through the in-memory file system; two cases run on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>  // getpid, chmod: MinGW has both as well

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/file_system.h"
#include "common/program/failure.h"
#include "common/program/program.h"
#include "platform/platform.h"
#include "report/censara.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/forwarding_file.h"
#include "tests/support/wad_builder.h"

namespace {

using common::Fault;
using testsupport::Bytes;

// Two maps with the four reported lumps each, in the game's order: eight outputs.
struct MapLump {
  std::string name;
  Bytes data;
  bool marker = false;
};

std::vector<MapLump> twoMaps() {
  using namespace testsupport;
  std::vector<MapLump> lumps;
  for (int map = 1; map <= 2; ++map) {
    lumps.push_back({"E1M" + std::to_string(map), {}, true});
    lumps.push_back({"THINGS", join({thing(1, 7), thing(66, 7), thing(2005, 3), thing(82, 16)})});
    lumps.push_back({"LINEDEFS", join({linedef(11), linedef(51), linedef(39)})});
    lumps.push_back({"SECTORS", join({sector(9), sector(5)})});
    lumps.push_back({"REJECT", Bytes(static_cast<std::size_t>(7 * map), 0)});
  }
  return lumps;
}
constexpr int kOutputs = 8;

// The WAD with the first `outputs` reported lumps of twoMaps() and the markers before them.
Bytes wadUpTo(int outputs) {
  testsupport::WadBuilder builder;
  int reported = 0;
  for (const MapLump& lump : twoMaps()) {
    if (lump.marker) {
      builder.marker(lump.name);
      continue;
    }
    if (reported++ == outputs) break;
    builder.lump(lump.name, lump.data);
  }
  return builder.bytes();
}

const std::string kPrevious = "A REPORT OF AN EARLIER RUN\r\n";

struct Outcome {
  int status = -1;
  std::string transcript;
};

// Report name, no listing, the WAD, all three skill groups, multiplayer objects, and no
// other file.
Outcome runCensara(common::FileSystem& files, const std::string& reportName,
                   const std::string& wadName = "MAPS.WAD") {
  auto device = common::FakeDevice::withLines({reportName, "N", wadName, "7", "Y", "N"});
  Outcome run;
  run.status = common::runOnDevice(report::kCensara, device, files, report::runCensara);
  run.transcript = device.transcript();
  return run;
}

// The new report text of a complete run over the first `outputs` reported lumps: what a
// run that fails at the next output must have left behind it.
std::string reportOfFirst(int outputs) {
  common::MemoryFileSystem files;
  files.addFile("MAPS.WAD", wadUpTo(outputs));
  const Outcome run = runCensara(files, "REPORT.TXT");
  EXPECT_EQ(run.status, 0);
  return files.exists("REPORT.TXT") ? files.text("REPORT.TXT") : std::string();
}

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The failure report on the screen: its line behind an empty one, then the wait for a key,
// and nothing of the dialogue after it.
void expectFailureReport(const Outcome& run, std::string_view message, std::string_view location) {
  EXPECT_EQ(run.status, 1);
  const std::string line = "\n" + std::string(message) + " in module CENSARA  at address " +
                           std::string(location) + "\n";
  const auto at = run.transcript.find(line);
  ASSERT_NE(at, std::string::npos)
      << "no line \"" << line.substr(1, line.size() - 2) << "\" in the transcript:\n"
      << run.transcript;
  const std::string after = run.transcript.substr(at + line.size());
  EXPECT_EQ(after, "\nHit any key to return to system\n");
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    wad_ = wadUpTo(kOutputs);
    files_.addFile("MAPS.WAD", wad_);
    full_ = reportOfFirst(kOutputs);
    ASSERT_GT(full_.size(), 1000u);
  }
  void expectWadUnchanged() { EXPECT_EQ(files_.contents("MAPS.WAD"), wad_); }

  common::MemoryFileSystem files_;
  Bytes wad_;
  std::string full_;
};

// The disk fills up after `budget` more bytes. A map's outputs are one write, so the write
// that crosses the limit is the one that fails; it keeps the whole lumps the disk took of it
// and takes back the rest, and the report ends at a lump boundary: the earlier text and
// exactly the whole lumps before.
class DiskFull : public FaultInjection, public ::testing::WithParamInterface<double> {};

TEST_P(DiskFull, KeepsExactlyTheWholeLumpsBeforeIt) {
  const auto budget = static_cast<std::uint64_t>(GetParam() * static_cast<double>(full_.size()));
  files_.addFile("REPORT.TXT", kPrevious);
  files_.limitWrites(budget);
  const Outcome run = runCensara(files_, "REPORT.TXT");
  expectFailureReport(run, "Disk full", "0A04:0002");
  int whole = 0;
  while (whole < kOutputs && reportOfFirst(whole + 1).size() <= budget) ++whole;
  ASSERT_LT(whole, kOutputs);
  EXPECT_EQ(files_.text("REPORT.TXT"), kPrevious + reportOfFirst(whole));
  expectWadUnchanged();
}

// A report that did not exist before the run and whose first write fails is left empty.
TEST_F(FaultInjection, ANewReportWhoseFirstWriteFailsIsLeftEmpty) {
  files_.limitWrites(100);
  const Outcome run = runCensara(files_, "REPORT.TXT");
  expectFailureReport(run, "Disk full", "0A04:0002");
  EXPECT_EQ(files_.text("REPORT.TXT"), "");
}

// 0: the very first write; 1 - 1/full: the last byte of the last lump does not fit.
INSTANTIATE_TEST_SUITE_P(Budgets, DiskFull, ::testing::Values(0.0, 0.001, 0.3, 0.5, 0.9, 0.9995));

TEST_F(FaultInjection, ADiskWithRoomForTheWholeReportTakesIt) {
  files_.addFile("REPORT.TXT", kPrevious);
  files_.limitWrites(full_.size());
  const Outcome run = runCensara(files_, "REPORT.TXT");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(files_.text("REPORT.TXT"), kPrevious + full_);
}

// Another program adds a line to the report behind each write of censara, while censara
// holds the report open for the WAD.
class AddingBehindEachWrite final : public common::FileSystem {
 public:
  explicit AddingBehindEachWrite(common::MemoryFileSystem& inner) : inner_(inner) {}
  std::unique_ptr<common::OpenFile> open(std::string_view name, common::Access access,
                                         Fault& fault) override {
    auto file = inner_.open(name, access, fault);
    if (!file || access != common::Access::Append) return file;
    return std::make_unique<Adding>(std::move(file), inner_, std::string(name));
  }
  static constexpr std::string_view kLine = "ANOTHER PROGRAM\r\n";

 private:
  class Adding final : public testsupport::ForwardingFile {
   public:
    Adding(std::unique_ptr<common::OpenFile> file, common::MemoryFileSystem& fileSystem,
           std::string name)
        : ForwardingFile(std::move(file)), fileSystem_(fileSystem), name_(std::move(name)) {}
    std::optional<Fault> append(std::span<const std::uint8_t> bytes, std::size_t& done) override {
      if (auto fault = ForwardingFile::append(bytes, done)) return fault;
      Fault fault = Fault::PathFileAccess;
      auto other = fileSystem_.open(name_, common::Access::Append, fault);
      const Bytes line(kLine.begin(), kLine.end());
      std::size_t added = 0;
      EXPECT_EQ(other->append(line, added), std::nullopt);
      return std::nullopt;
    }

   private:
    common::MemoryFileSystem& fileSystem_;
    std::string name_;
  };
  common::MemoryFileSystem& inner_;
};

// The four outputs of a map go with one write at the end the report has then, so neither
// program's text is lost, and another program's text lands between two maps.
TEST_F(FaultInjection, TextAnotherProgramAddsWhileAWadIsExaminedIsKept) {
  files_.addFile("REPORT.TXT", kPrevious);
  AddingBehindEachWrite adding(files_);
  const Outcome run = runCensara(adding, "REPORT.TXT");
  EXPECT_EQ(run.status, 0);
  constexpr int kOutputsPerMap = kOutputs / 2;
  std::string expected = kPrevious;
  for (int output = kOutputsPerMap; output <= kOutputs; output += kOutputsPerMap) {
    const std::string before = reportOfFirst(output - kOutputsPerMap);
    expected += reportOfFirst(output).substr(before.size());
    expected += AddingBehindEachWrite::kLine;
  }
  EXPECT_EQ(files_.text("REPORT.TXT"), expected);
}

// A batch run over a listing of the same WAD twice. Its opens, in order: the listing, the
// first WAD, the report at the WAD's first output (held open for all its outputs and closed
// behind the WAD), the second WAD, and the report again.
const std::string kTwiceListing = "MAPS.WAD MAPS.WAD\r\n";

Outcome runBatchTwice(common::MemoryFileSystem& files) {
  files.addFile("LIST.TXT", kTwiceListing);
  auto device = common::FakeDevice::withLines({"REPORT.TXT", "Y", "LIST.TXT", "7", "Y", "N"});
  Outcome run;
  run.status = common::runOnDevice(report::kCensara, device, files, report::runCensara);
  run.transcript = device.transcript();
  return run;
}

// The nth open of that run is refused.
struct RefusedOpen {
  Fault fault;
  const char* message;
  int nth;
};

void PrintTo(const RefusedOpen& refused, std::ostream* out) {
  *out << "open " << refused.nth << " refused with \"" << refused.message << "\"";
}

std::string refusedOpenName(const ::testing::TestParamInfo<RefusedOpen>& info) {
  const char* kind = info.param.fault == Fault::PathFileAccess     ? "Access"
                     : info.param.fault == Fault::PermissionDenied ? "Permission"
                                                                   : "TooMany";
  return std::string(kind) + "Open" + std::to_string(info.param.nth);
}

class OpenRefused : public FaultInjection, public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(OpenRefused, LeavesTheLumpsWrittenBefore) {
  const RefusedOpen refused = GetParam();
  files_.addFile("REPORT.TXT", kPrevious);
  files_.failOpen(refused.nth, refused.fault);
  const Outcome run = runBatchTwice(files_);
  static constexpr const char* kChannels[] = {"",          "0A01:0004", "0A01:0001",
                                              "0A01:0002", "0A01:0001", "0A01:0002"};
  expectFailureReport(run, refused.message, kChannels[refused.nth]);
  // The first WAD's report is whole once its report was opened.
  EXPECT_EQ(files_.text("REPORT.TXT"), kPrevious + (refused.nth >= 4 ? full_ : ""));
  EXPECT_EQ(files_.text("LIST.TXT"), kTwiceListing);
  expectWadUnchanged();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenRefused,
    ::testing::Values(RefusedOpen{Fault::PathFileAccess, "Path/File access error", 1},
                      RefusedOpen{Fault::PathFileAccess, "Path/File access error", 2},
                      RefusedOpen{Fault::PermissionDenied, "Permission denied", 3},
                      RefusedOpen{Fault::PermissionDenied, "Permission denied", 5},
                      RefusedOpen{Fault::TooManyFiles, "Too many files", 4},
                      RefusedOpen{Fault::TooManyFiles, "Too many files", 5}),
    refusedOpenName);
// clang-format on

// Those five opens are all: a refused sixth is never met, and each WAD adds its whole report.
TEST_F(FaultInjection, TheReportIsOpenedOncePerWad) {
  files_.addFile("REPORT.TXT", kPrevious);
  files_.failOpen(6, Fault::TooManyFiles);
  const Outcome run = runBatchTwice(files_);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(files_.text("REPORT.TXT"), kPrevious + full_ + full_);
}

TEST_F(FaultInjection, ARefusedFirstReportOpenCreatesNoReport) {
  files_.failOpen(2, Fault::TooManyFiles);
  const Outcome run = runCensara(files_, "REPORT.TXT");
  expectFailureReport(run, "Too many files", "0A01:0002");
  EXPECT_FALSE(files_.exists("REPORT.TXT"));
  expectWadUnchanged();
}

// Report names that cannot be written, met at the first output: nothing is written anywhere.
struct UnwritableReport {
  const char* name;
  const char* reportName;
  const char* message;
};

void PrintTo(const UnwritableReport& report, std::ostream* out) {
  *out << report.name << " report \"" << report.reportName << "\"";
}

std::string unwritableReportName(const ::testing::TestParamInfo<UnwritableReport>& info) {
  return info.param.name;
}

class ReportCannotBeWritten : public FaultInjection,
                              public ::testing::WithParamInterface<UnwritableReport> {};

TEST_P(ReportCannotBeWritten, EndsAtTheFirstOutput) {
  const UnwritableReport report = GetParam();
  const std::string kind = report.name;
  if (kind == "Directory") {
    files_.addFolder("REPORT.TXT");
    files_.addFile("REPORT.TXT/INSIDE.TXT", kPrevious);
  } else if (kind == "ReadOnly") {
    files_.addFile("REPORT.TXT", kPrevious);
    files_.setReadOnly("REPORT.TXT");
  } else if (kind == "Locked") {
    files_.addFile("REPORT.TXT", kPrevious);
    files_.setLocked("REPORT.TXT");
  } else if (kind == "FolderFull") {
    files_.addFile("FULL/OTHER.TXT", kPrevious);
    files_.setFolderFull("FULL");
  }
  const Outcome run = runCensara(files_, report.reportName);
  expectFailureReport(run, report.message, "0A01:0002");
  if (kind == "Directory") {
    EXPECT_EQ(files_.text("REPORT.TXT/INSIDE.TXT"), kPrevious);
  } else if (kind == "ReadOnly" || kind == "Locked") {
    EXPECT_EQ(files_.text("REPORT.TXT"), kPrevious);
  } else if (kind == "FolderFull") {
    EXPECT_FALSE(files_.exists("FULL/REPORT.TXT"));
    EXPECT_EQ(files_.text("FULL/OTHER.TXT"), kPrevious);
  } else {
    EXPECT_FALSE(files_.exists("NOWHERE"));
  }
  expectWadUnchanged();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportCannotBeWritten,
    ::testing::Values(
        UnwritableReport{"Directory", "REPORT.TXT", "Path/File access error"},
        UnwritableReport{"ReadOnly", "REPORT.TXT", "Path/File access error"},
        UnwritableReport{"Locked", "REPORT.TXT", "Permission denied"},
        UnwritableReport{"FolderFull", "FULL\\REPORT.TXT", "Too many files"},
        UnwritableReport{"MissingFolder", "NOWHERE\\REPORT.TXT", "Path not found"}),
    unwritableReportName);
// clang-format on

// In batch mode a listed WAD in a folder that does not exist ends the run at its open; the
// report keeps all that the WADs listed before it gave.
TEST_F(FaultInjection, ListedWadInAMissingFolderKeepsTheEarlierWads) {
  files_.addFile("LIST.TXT", std::string_view("MAPS.WAD NOWHERE\\E2.WAD MAPS.WAD\r\n"));
  auto device = common::FakeDevice::withLines({"REPORT.TXT", "Y", "LIST.TXT", "7", "Y", "N"});
  Outcome run;
  run.status = common::runOnDevice(report::kCensara, device, files_, report::runCensara);
  run.transcript = device.transcript();
  expectFailureReport(run, "Path not found", "0A01:0001");
  // The same WAD through the single-file dialogue writes the same report.
  EXPECT_EQ(files_.text("REPORT.TXT"), full_);
  EXPECT_FALSE(files_.exists("NOWHERE"));
  EXPECT_EQ(files_.text("LIST.TXT"), "MAPS.WAD NOWHERE\\E2.WAD MAPS.WAD\r\n");
  expectWadUnchanged();
}

// On disk, in a folder of our own.
class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("census-faults-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    wad_ = asText(wadUpTo(kOutputs));
    write("MAPS.WAD", wad_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(folder_ / "REPORT.TXT", std::filesystem::perms::owner_all,
                                 ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Every entry below the folder with its bytes (folders as "/").
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      const std::string name = entry.path().lexically_relative(folder_).string();
      if (entry.is_directory()) {
        entries[name] = "/";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entries[name] = bytes.str();
      }
    }
    return entries;
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  std::string wad_;
};

TEST_F(DiskFaults, ReadOnlyReportFile) {
  write("REPORT.TXT", kPrevious);
  ASSERT_EQ(::chmod(path("REPORT.TXT").c_str(), 0444), 0);
  if (std::ofstream(folder_ / "REPORT.TXT", std::ios::app))
    GTEST_SKIP() << "this user writes to read-only files (root does)";
  const auto before = snapshot();
  auto disk = platform::makeDiskFileSystem();
  const Outcome run = runCensara(*disk, path("REPORT.TXT"), path("MAPS.WAD"));
  expectFailureReport(run, "Path/File access error", "0A01:0002");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(DiskFaults, ReportInAMissingFolder) {
  const auto before = snapshot();
  auto disk = platform::makeDiskFileSystem();
  const Outcome run = runCensara(*disk, path("NOWHERE/REPORT.TXT"), path("MAPS.WAD"));
  expectFailureReport(run, "Path not found", "0A01:0002");
  EXPECT_EQ(snapshot(), before);
}

// A report name that is a link to the WAD being read would overwrite lumps still to come.
TEST_F(DiskFaults, ReportThatIsTheWadItself) {
#ifdef _WIN32
  std::filesystem::create_hard_link(folder_ / "MAPS.WAD", folder_ / "REPORT.TXT");
#else
  std::filesystem::create_symlink(folder_ / "MAPS.WAD", folder_ / "REPORT.TXT");
#endif
  auto disk = platform::makeDiskFileSystem();
  const Outcome run = runCensara(*disk, path("REPORT.TXT"), path("MAPS.WAD"));
  expectFailureReport(run, "Path/File access error", "0A01:0002");
  EXPECT_EQ(snapshot().at("MAPS.WAD"), wad_);
}

}  // namespace
