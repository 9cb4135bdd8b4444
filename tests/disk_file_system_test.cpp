// The disk file system in a temporary folder made and removed by each test, and the name
// rules run against the disk and the memory file system alike.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files/file_system.h"
#include "common/files/files.h"
#include "platform/platform.h"
#include "testing/memory_file_system.h"

namespace common {

// Faults print as their messages in test output.
inline void PrintTo(Fault fault, std::ostream* out) { *out << faultMessage(fault); }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Everything an open file holds, read through the interface.
std::string readAll(OpenFile& file) {
  std::string all;
  std::uint8_t block[4096];
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    EXPECT_EQ(file.readAt(offset, block, got), std::nullopt);
    all.append(block, block + got);
    if (got < sizeof block) return all;
    offset += got;
  }
}

// A fresh folder under the system's temporary folder, the current folder while it lives.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "files_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~TempFolder() {
    if (previous_ >= 0) {
      (void)::fchdir(previous_);
      ::close(previous_);
    }
    for (const std::string& folder : restore_) ::chmod(folder.c_str(), 0700);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  void enter(const std::string& relative) {
    ASSERT_EQ(::chdir(relative.empty() ? path_.c_str() : at(relative).c_str()), 0);
  }
  void write(const std::string& relative, std::string_view text) {
    const fs::path file = at(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& relative) const {
    struct stat status {};
    return ::lstat(at(relative).c_str(), &status) == 0;
  }
  // Changes a folder's permissions until the folder is removed.
  void chmodFolder(const std::string& relative, mode_t mode) {
    restore_.push_back(at(relative));
    ASSERT_EQ(::chmod(at(relative).c_str(), mode), 0);
  }

 private:
  std::string path_;
  int previous_ = -1;
  std::vector<std::string> restore_;
};

bool runningAsRoot() { return ::geteuid() == 0; }

// ---------------------------------------------------------------------------------------
// The name rules, the same on both file systems.

class Tree {
 public:
  virtual ~Tree() = default;
  virtual FileSystem& fileSystem() = 0;
  virtual void addFile(const std::string& path, const std::string& text) = 0;
  virtual void enter(const std::string& folder) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual std::string text(const std::string& path) = 0;
  virtual std::string root() = 0;  // what a name must start with to begin at the tree
  virtual void mapDrives(DriveMap drives) = 0;
};

class DiskTree final : public Tree {
 public:
  FileSystem& fileSystem() override { return *fileSystem_; }
  void addFile(const std::string& path, const std::string& text) override {
    folder_.write(path, text);
  }
  void enter(const std::string& folder) override { folder_.enter(folder); }
  bool exists(const std::string& path) override { return folder_.exists(path); }
  std::string text(const std::string& path) override { return folder_.read(path); }
  std::string root() override { return folder_.path(); }
  void mapDrives(DriveMap drives) override {
    fileSystem_ = platform::makeDiskFileSystem(std::move(drives));
  }

 private:
  TempFolder folder_;
  std::unique_ptr<FileSystem> fileSystem_ = platform::makeDiskFileSystem();
};

class MemoryTree final : public Tree {
 public:
  FileSystem& fileSystem() override { return memory_; }
  void addFile(const std::string& path, const std::string& text) override {
    memory_.addFile(path, std::string_view(text));
  }
  void enter(const std::string& folder) override { memory_.setCurrentFolder(folder); }
  bool exists(const std::string& path) override { return memory_.exists(path); }
  std::string text(const std::string& path) override { return memory_.text(path); }
  std::string root() override { return ""; }
  void mapDrives(DriveMap drives) override { memory_.setDrives(std::move(drives)); }

 private:
  MemoryFileSystem memory_;
};

struct NameCase {
  std::string typed;     // a leading "@" stands for the tree's root folder
  std::string opens;     // the file that is opened, its text being its own path ...
  bool created = false;  // ... or missing: empty, and created exactly as named here for writing
  std::optional<Fault> fault;
};

NameCase opens(std::string typed, std::string path) { return {typed, path, false, {}}; }
NameCase creates(std::string typed, std::string path) { return {typed, path, true, {}}; }
NameCase fails(std::string typed, Fault fault) { return {typed, "", false, fault}; }

// clang-format off
const std::vector<std::string> kTreeFiles = {
    "WADS/E1M1.WAD",
    "WADS/Sub/Deep.wad",
    "dm.wad",
    "DM.WAD",
    "Folder/a.wad",
    "FOLDER/b.wad",
    "C:/x.wad",
    "\xC3\x9C"
    "ber.wad",  // "Über.wad"
};
// clang-format on

// clang-format off
const std::vector<NameCase> kNameCases = {
    // Relative names start in the current folder, WADS.
    opens("E1M1.WAD", "WADS/E1M1.WAD"),
    opens("e1m1.wad", "WADS/E1M1.WAD"),
    opens("sub\\DEEP.WAD", "WADS/Sub/Deep.wad"),
    opens("SUB/deep.wad", "WADS/Sub/Deep.wad"),
    opens("..\\dm.wad", "dm.wad"),
    opens(".\\Sub\\..\\E1M1.WAD", "WADS/E1M1.WAD"),
    creates("new.wad", "WADS/new.wad"),
    creates("sub\\NEW.WAD", "WADS/Sub/NEW.WAD"),
    // From the root, with either separator, doubled or not.
    opens("@\\WADS\\E1M1.WAD", "WADS/E1M1.WAD"),
    opens("@/wads/sub/deep.WAD", "WADS/Sub/Deep.wad"),
    opens("@\\\\WADS//E1M1.WAD", "WADS/E1M1.WAD"),
    // The exact entry wins over its lookalike; two lookalikes and no exact one name nothing.
    opens("@\\DM.WAD", "DM.WAD"),
    opens("@\\dm.wad", "dm.wad"),
    creates("@\\Dm.Wad", "Dm.Wad"),
    opens("@\\Folder\\a.wad", "Folder/a.wad"),
    fails("@\\folder\\a.wad", Fault::PathNotFound),
    // A drive prefix is an ordinary folder name.
    opens("@\\C:\\X.WAD", "C:/x.wad"),
    fails("C:\\x.wad", Fault::PathNotFound),
    // Names are code page 437 and reach the machine as UTF-8: Ü (0x9A) finds "Über.wad",
    // its letters above 127 matching only as they stand, so ü (0x81) is another name.
    opens("@\\\x9A"
          "BER.WAD",
          "\xC3\x9C"
          "ber.wad"),
    creates("@\\\x81"
            "ber.wad",
            "\xC3\xBC"
            "ber.wad"),
    // 127 times é is 254 bytes in UTF-8, and fits; 128 times is 256, and does not.
    creates(std::string(127, '\x82') + "W",
            [] {
              std::string utf8 = "WADS/";
              for (int i = 0; i < 127; ++i) utf8 += "\xC3\xA9";
              return utf8 + "W";
            }()),
    fails(std::string(128, '\x82'), Fault::BadFileName),
    // Faults.
    fails("@\\NOWHERE\\x.wad", Fault::PathNotFound),
    fails("@\\NOWHERE\\", Fault::PathNotFound),
    fails("E1M1.WAD\\x.wad", Fault::PathNotFound),
    fails("@\\WADS", Fault::PathFileAccess),
    fails("sub", Fault::PathFileAccess),
    fails("@\\WADS\\", Fault::PathFileAccess),
    fails("..", Fault::PathFileAccess),
    fails("", Fault::BadFileNameOrNumber),
    fails("*.WAD", Fault::BadFileName),
    fails("E1M?.WAD", Fault::BadFileName),
    fails("E1M1.WAD|more", Fault::BadFileName),
    fails("\"E1M1.WAD\"", Fault::BadFileName),
    fails(std::string("E1M1.WAD\0.txt", 13), Fault::BadFileName),
    fails(std::string(300, 'N'), Fault::BadFileName),
};
// clang-format on

struct NameParam {
  bool disk;
  NameCase c;
};

std::string nameParamName(const ::testing::TestParamInfo<NameParam>& info) {
  return (info.param.disk ? "Disk" : "Memory") + std::to_string(info.index);
}

std::vector<NameParam> nameParams() {
  std::vector<NameParam> all;
  for (bool disk : {true, false})
    for (const NameCase& c : kNameCases) all.push_back({disk, c});
  return all;
}

class NameRuleTest : public ::testing::TestWithParam<NameParam> {
 protected:
  void SetUp() override {
    if (GetParam().disk)
      tree_ = std::make_unique<DiskTree>();
    else
      tree_ = std::make_unique<MemoryTree>();
    for (const std::string& path : kTreeFiles) tree_->addFile(path, path);
    tree_->enter("WADS");
  }
  std::unique_ptr<Tree> tree_;
};

TEST_P(NameRuleTest, OpensCreatesOrRefusesAsTheNameSays) {
  const NameCase& c = GetParam().c;
  std::string typed = c.typed;
  if (!typed.empty() && typed.front() == '@') typed = tree_->root() + typed.substr(1);
  for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
    SCOPED_TRACE("typed: " + typed + (access == Access::ReadOnly ? ", read-only" : ", read-write"));
    Fault fault = Fault::IllegalFunctionCall;
    std::unique_ptr<OpenFile> file = tree_->fileSystem().open(typed, access, fault);
    if (c.fault) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(fault, *c.fault);
      continue;
    }
    ASSERT_NE(file, nullptr) << "fault " << faultMessage(fault);
    EXPECT_EQ(readAll(*file), c.created ? "" : c.opens);
    // Reading a missing name creates nothing; writing creates it empty.
    const bool there = !c.created || access == Access::ReadWrite;
    EXPECT_EQ(tree_->exists(c.opens), there);
    if (there) {
      EXPECT_EQ(tree_->text(c.opens), c.created ? "" : c.opens);
    }
  }
  // Nothing that was there is emptied, whatever was typed.
  for (const std::string& path : kTreeFiles) EXPECT_EQ(tree_->text(path), path);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BothFileSystems, NameRuleTest, ::testing::ValuesIn(nameParams()),
                         nameParamName);
// clang-format on

// Drive letters: C: is a folder named from the root, D: one relative to the current folder,
// E: a folder that does not exist; F: is not mapped and stays an ordinary name.
struct DriveCase {
  std::string typed;
  std::string opens;  // "" when the name fails
  std::optional<Fault> fault;
};

class DriveRuleTest : public ::testing::TestWithParam<bool> {};

TEST_P(DriveRuleTest, MappedDrivesNameTheirFolders) {
  std::unique_ptr<Tree> tree;
  if (GetParam()) {
    tree = std::make_unique<DiskTree>();
  } else {
    tree = std::make_unique<MemoryTree>();
  }
  for (const std::string path : {"DOS/C/WADS/E1.WAD", "DOS/C/TOP.WAD", "WADS/DRIVED/X.WAD"})
    tree->addFile(path, path);
  tree->enter("WADS");
  DriveMap drives;
  drives.map('C', tree->root() + "/DOS/C");
  drives.map('d', "DRIVED");
  drives.map('E', tree->root() + "/NOWHERE");
  tree->mapDrives(drives);

  const std::vector<DriveCase> cases = {
      {"C:\\WADS\\E1.WAD", "DOS/C/WADS/E1.WAD", {}},
      {"c:/wads/e1.wad", "DOS/C/WADS/E1.WAD", {}},
      {"C:TOP.WAD", "DOS/C/TOP.WAD", {}},
      {"C:\\..\\C\\TOP.WAD", "DOS/C/TOP.WAD", {}},
      {"d:\\X.WAD", "WADS/DRIVED/X.WAD", {}},
      {"D:\\x.wad", "WADS/DRIVED/X.WAD", {}},
      {"C:\\", "", Fault::PathFileAccess},
      {"C:\\NOPE\\E1.WAD", "", Fault::PathNotFound},
      {"E:\\E1.WAD", "", Fault::PathNotFound},
      {"F:\\E1.WAD", "", Fault::PathNotFound},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE("typed: " + c.typed);
    Fault fault = Fault::IllegalFunctionCall;
    std::unique_ptr<OpenFile> file = tree->fileSystem().open(c.typed, Access::ReadOnly, fault);
    if (c.fault) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(fault, *c.fault);
      continue;
    }
    ASSERT_NE(file, nullptr) << faultMessage(fault);
    EXPECT_EQ(readAll(*file), c.opens);
  }
  // A name above 127 goes into the drive's folder as UTF-8 when it is written.
  Fault fault = Fault::IllegalFunctionCall;
  EXPECT_NE(tree->fileSystem().open("C:\\\x82.TXT", Access::ReadWrite, fault), nullptr);
  EXPECT_TRUE(tree->exists("DOS/C/\xC3\xA9.TXT"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BothFileSystems, DriveRuleTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Disk" : "Memory");
                         });
// clang-format on

// ---------------------------------------------------------------------------------------
// The disk alone.

class DiskFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.enter(""); }

  std::unique_ptr<OpenFile> open(const std::string& name, Access access, Fault& fault) {
    return disk_->open(name, access, fault);
  }
  std::optional<Fault> faultOf(const std::string& name, Access access) {
    Fault fault = Fault::IllegalFunctionCall;
    return open(name, access, fault) ? std::nullopt : std::optional<Fault>(fault);
  }
  std::unique_ptr<OpenFile> mustOpen(const std::string& name, Access access) {
    Fault fault = Fault::IllegalFunctionCall;
    auto file = open(name, access, fault);
    EXPECT_NE(file, nullptr) << name << ": " << faultMessage(fault);
    return file;
  }

  TempFolder folder_;
  std::unique_ptr<FileSystem> disk_ = platform::makeDiskFileSystem();
};

TEST_F(DiskFileSystemTest, MissingFileReadsEmptyAndIsCreatedOnlyForWriting) {
  const mode_t previous = ::umask(027);
  for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
    const std::string name = access == Access::ReadOnly ? "READ.WAD" : "WRITE.TXT";
    {
      auto file = mustOpen(name, access);
      ASSERT_NE(file, nullptr);
      std::uint64_t length = 99;
      EXPECT_EQ(file->length(length), std::nullopt);
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(readAll(*file), "");
    }
    struct stat status {};
    if (access == Access::ReadOnly) {
      EXPECT_NE(::lstat(folder_.at(name).c_str(), &status), 0) << "reading created " << name;
      continue;
    }
    ASSERT_EQ(::stat(folder_.at(name).c_str(), &status), 0) << name;
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "0666 less the umask";
  }
  ::umask(previous);
}

// A folder's entries are read once for many names without an exact match, and read again
// once the folder changed: an entry renamed, added or removed between two look-ups is seen.
TEST_F(DiskFileSystemTest, CaseMatchesFollowChangesOfTheFolder) {
  folder_.write("WADS/e1.wad", "ONE");
  folder_.write("WADS/e2.wad", "TWO");
  const auto textOf = [&](const std::string& name) {
    auto file = mustOpen(name, Access::ReadOnly);
    std::uint8_t bytes[8] = {};
    std::size_t got = 0;
    if (file) {
      EXPECT_EQ(file->readAt(0, bytes, got), std::nullopt);
    }
    return std::string(bytes, bytes + got);
  };
  EXPECT_EQ(textOf("WADS\\E1.WAD"), "ONE");
  EXPECT_EQ(textOf("WADS\\E2.WAD"), "TWO");
  ASSERT_EQ(::rename(folder_.at("WADS/e1.wad").c_str(), folder_.at("WADS/e3.wad").c_str()), 0);
  folder_.write("WADS/E4.wad", "FOUR");
  EXPECT_EQ(textOf("WADS\\E1.WAD"), "");
  EXPECT_EQ(textOf("WADS\\E3.WAD"), "ONE");
  EXPECT_EQ(textOf("WADS\\e4.WAD"), "FOUR");
  // A lookalike added beside the only match: the name then matches nothing.
  folder_.write("WADS/E2.Wad", "LOOKALIKE");
  EXPECT_EQ(textOf("WADS\\E2.WAD"), "");
}

TEST_F(DiskFileSystemTest, ExistingFileIsNeverEmptied) {
  folder_.write("REPORT.TXT", "first line\r\n");
  {
    auto file = mustOpen("report.txt", Access::ReadWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->writeAt(0, bytesOf("F")), std::nullopt);
  }
  { mustOpen("REPORT.TXT", Access::ReadOnly); }
  EXPECT_EQ(folder_.read("REPORT.TXT"), "First line\r\n");
}

TEST_F(DiskFileSystemTest, ReadsStopAtTheEndAndWritesGrowTheFile) {
  folder_.write("DATA", "ABC");
  auto file = mustOpen("DATA", Access::ReadWrite);
  ASSERT_NE(file, nullptr);
  std::uint8_t out[8] = {};
  std::size_t got = 99;
  EXPECT_EQ(file->readAt(1, out, got), std::nullopt);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(file->readAt(3, out, got), std::nullopt);
  EXPECT_EQ(got, 0u);
  // Offsets no file can reach read nothing, without a fault.
  for (std::uint64_t far : {std::uint64_t{1} << 40, std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
    EXPECT_EQ(file->readAt(far, out, got), std::nullopt) << far;
    EXPECT_EQ(got, 0u) << far;
  }
  // A write behind the end leaves 0 bytes in the gap.
  EXPECT_EQ(file->writeAt(6, bytesOf("XY")), std::nullopt);
  std::uint64_t length = 0;
  EXPECT_EQ(file->length(length), std::nullopt);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(folder_.read("DATA"), std::string("ABC\0\0\0XY", 8));
  // An empty write changes nothing, not even behind the end.
  EXPECT_EQ(file->writeAt(100, {}), std::nullopt);
  EXPECT_EQ(file->length(length), std::nullopt);
  EXPECT_EQ(length, 8u);
  // Offsets past what a file can hold are a full disk.
  EXPECT_EQ(file->writeAt(~std::uint64_t{0} - 1, bytesOf("Z")), Fault::DiskFull);
  EXPECT_EQ(file->writeAt(std::uint64_t{1} << 63, bytesOf("Z")), Fault::DiskFull);
}

TEST_F(DiskFileSystemTest, ReadOnlyChannelRefusesWrites) {
  folder_.write("E1M1.WAD", "IWAD");
  auto file = mustOpen("E1M1.WAD", Access::ReadOnly);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->writeAt(0, bytesOf("PWAD")), Fault::PathFileAccess);
  EXPECT_EQ(file->setLength(0), Fault::PathFileAccess);
  EXPECT_EQ(folder_.read("E1M1.WAD"), "IWAD");
}

TEST_F(DiskFileSystemTest, SetLengthCutsOrGrowsWithZeros) {
  folder_.write("REPORT.TXT", "ABCDEF");
  auto file = mustOpen("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->setLength(2), std::nullopt);
  std::uint64_t length = 0;
  EXPECT_EQ(file->length(length), std::nullopt);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(file->setLength(4), std::nullopt);
  EXPECT_EQ(folder_.read("REPORT.TXT"), std::string("AB\0\0", 4));
  EXPECT_EQ(file->setLength(std::uint64_t{1} << 63), Fault::DiskFull);
}

// After the first length, the one the open saw, each is the file's length at that moment,
// grown by another program too.
TEST_F(DiskFileSystemTest, LengthFollowsAnotherWriter) {
  folder_.write("REPORT.TXT", "ABC");
  auto file = mustOpen("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(file, nullptr);
  std::uint64_t length = 0;
  EXPECT_EQ(file->length(length), std::nullopt);
  EXPECT_EQ(length, 3u);
  {
    std::ofstream other(folder_.at("REPORT.TXT"), std::ios::binary | std::ios::app);
    other << "DEFG";
  }
  EXPECT_EQ(file->length(length), std::nullopt);
  EXPECT_EQ(length, 7u);
}

TEST_F(DiskFileSystemTest, OnlyPlainFilesAreOpened) {
  ASSERT_EQ(::mkfifo(folder_.at("PIPE").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("PIPE", folder_.at("TO_PIPE").c_str()), 0);
  ASSERT_EQ(::symlink("GONE.WAD", folder_.at("DANGLING").c_str()), 0);
  folder_.write("TARGET.WAD", "PWAD");
  ASSERT_EQ(::symlink("TARGET.WAD", folder_.at("LINK.WAD").c_str()), 0);

  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder_.at("SOCKET");
  const bool haveSocket = socketPath.size() < sizeof address.sun_path;
  if (haveSocket) {
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }

  for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
    // None of these may hang or reach a device: a FIFO without a writer would block.
    EXPECT_EQ(faultOf("PIPE", access), Fault::PathFileAccess);
    EXPECT_EQ(faultOf("to_pipe", access), Fault::PathFileAccess);
    EXPECT_EQ(faultOf("/dev/null", access), Fault::PathFileAccess);
    EXPECT_EQ(faultOf("\\dev\\zero", access), Fault::PathFileAccess);
    if (haveSocket) {
      EXPECT_EQ(faultOf("SOCKET", access), Fault::PathFileAccess);
    }
    // A dangling link is not written through: nothing appears at its target.
    EXPECT_EQ(faultOf("DANGLING", access), Fault::PathFileAccess);
    EXPECT_FALSE(folder_.exists("GONE.WAD"));
  }
  ::close(listener);

  // A link to a plain file is followed.
  auto linked = mustOpen("link.wad", Access::ReadOnly);
  auto target = mustOpen("TARGET.WAD", Access::ReadOnly);
  ASSERT_TRUE(linked && target);
  EXPECT_EQ(linked->identity(), target->identity());
  EXPECT_EQ(readAll(*linked), "PWAD");
}

TEST_F(DiskFileSystemTest, IdentityTellsFilesApart) {
  folder_.write("ONE.WAD", "1");
  folder_.write("TWO.WAD", "2");
  auto one = mustOpen("ONE.WAD", Access::ReadOnly);
  auto again = mustOpen("one.wad", Access::ReadWrite);
  auto two = mustOpen("TWO.WAD", Access::ReadOnly);
  ASSERT_TRUE(one && again && two);
  EXPECT_EQ(one->identity(), again->identity());
  EXPECT_NE(one->identity(), two->identity());
  struct stat status {};
  ASSERT_EQ(::stat(folder_.at("ONE.WAD").c_str(), &status), 0);
  EXPECT_EQ(one->identity().inode, static_cast<std::uint64_t>(status.st_ino));
}

TEST_F(DiskFileSystemTest, PermissionsThatRefuse) {
  if (runningAsRoot()) GTEST_SKIP() << "permissions do not hold for root";
  folder_.write("LOCKED.TXT", "keep");
  ASSERT_EQ(::chmod(folder_.at("LOCKED.TXT").c_str(), 0444), 0);
  folder_.write("SHUT/E1M1.WAD", "x");
  folder_.write("SEARCH/E1M1.WAD", "searchable");
  folder_.write("READONLY/E1M1.WAD", "y");
  folder_.chmodFolder("SHUT", 0);
  folder_.chmodFolder("SEARCH", 0111);
  folder_.chmodFolder("READONLY", 0555);

  struct Case {
    std::string name;
    Access access;
    std::optional<Fault> fault;
  };
  const std::vector<Case> cases = {
      {"LOCKED.TXT", Access::ReadWrite, Fault::PathFileAccess},
      {"LOCKED.TXT", Access::ReadOnly, std::nullopt},
      {"SHUT/E1M1.WAD", Access::ReadOnly, Fault::PathFileAccess},
      {"SHUT/NEW.WAD", Access::ReadOnly, Fault::PathFileAccess},
      // A folder that may only be searched is walked by exact names; its entries cannot
      // be listed, so a lookalike finds nothing: read, the name is missing; written, it
      // cannot be created there.
      {"SEARCH/E1M1.WAD", Access::ReadOnly, std::nullopt},
      {"search/E1M1.WAD", Access::ReadOnly, std::nullopt},
      {"SEARCH/e1m1.wad", Access::ReadOnly, std::nullopt},
      {"SEARCH/e1m1.wad", Access::ReadWrite, Fault::PathFileAccess},
      {"READONLY/E1M1.WAD", Access::ReadWrite, std::nullopt},
      // Reading a missing name needs no right to create it.
      {"READONLY/NEW.WAD", Access::ReadOnly, std::nullopt},
      {"READONLY/NEW.TXT", Access::ReadWrite, Fault::PathFileAccess},
  };
  for (const Case& c : cases) EXPECT_EQ(faultOf(c.name, c.access), c.fault) << c.name;
  EXPECT_EQ(folder_.read("LOCKED.TXT"), "keep");
}

// The locks another program may hold, taken on a second descriptor of our own: flock
// and open-file-description locks conflict with us as those of another process would.
TEST_F(DiskFileSystemTest, LocksHeldElsewhereDenyPermission) {
  struct Case {
    const char* what;
    std::function<bool(int)> lock;
    bool readOnlyDenied;
  };
  auto ofd = [](short type) {
    return [type](int fd) {
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    };
  };
  const std::vector<Case> cases = {
      {"flock exclusive", [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, true},
      {"flock shared", [](int fd) { return ::flock(fd, LOCK_SH) == 0; }, false},
      {"record lock for writing", ofd(F_WRLCK), true},
      {"record lock for reading", ofd(F_RDLCK), false},
  };
  folder_.write("HELD.TXT", "report");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int holder = ::open(folder_.at("HELD.TXT").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(c.lock(holder));
    EXPECT_EQ(faultOf("HELD.TXT", Access::ReadWrite), Fault::PermissionDenied);
    EXPECT_EQ(faultOf("held.txt", Access::ReadOnly),
              c.readOnlyDenied ? std::optional<Fault>(Fault::PermissionDenied) : std::nullopt);
    ::close(holder);
    EXPECT_EQ(faultOf("HELD.TXT", Access::ReadWrite), std::nullopt) << "after the unlock";
  }
  EXPECT_EQ(folder_.read("HELD.TXT"), "report");
}

TEST_F(DiskFileSystemTest, RecordLockOfAnotherProcess) {
  folder_.write("HELD.TXT", "report");
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(release[1]);  // so that the parent's close is seen as the end of the pipe
    const int fd = ::open(folder_.at("HELD.TXT").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char status = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'L' : 'F';
    (void)!::write(ready[1], &status, 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  char status = 0;
  const ssize_t told = ::read(ready[0], &status, 1);
  const std::optional<Fault> forWriting = faultOf("HELD.TXT", Access::ReadWrite);
  const std::optional<Fault> forReading = faultOf("HELD.TXT", Access::ReadOnly);
  ::close(release[1]);
  int ended = 0;
  ::waitpid(child, &ended, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(told, 1);
  ASSERT_EQ(status, 'L');
  EXPECT_EQ(forWriting, Fault::PermissionDenied);
  EXPECT_EQ(forReading, Fault::PermissionDenied);
  EXPECT_EQ(faultOf("HELD.TXT", Access::ReadWrite), std::nullopt);
}

// Writes beyond the limit on file size fail as a full disk would: the part that fits is
// written, then the write reports "Disk full".
TEST_F(DiskFileSystemTest, ShortWriteIsDiskFull) {
  auto file = mustOpen("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(file, nullptr);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  if (previous.rlim_max != RLIM_INFINITY && previous.rlim_max < 100) GTEST_SKIP();
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 60;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::optional<Fault> cut = file->writeAt(0, Bytes(100, 'x'));
  const std::optional<Fault> beyond = file->writeAt(80, bytesOf("y"));
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(cut, Fault::DiskFull);
  EXPECT_EQ(beyond, Fault::DiskFull);
  EXPECT_EQ(folder_.read("REPORT.TXT"), std::string(60, 'x'));
}

TEST_F(DiskFileSystemTest, NoDescriptorLeftIsTooManyFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
#endif
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ::close(probe);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
  rlimit none = previous;
  none.rlim_cur = static_cast<rlim_t>(probe);  // every descriptor from here on is refused
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const std::optional<Fault> fault = faultOf("NEW.TXT", Access::ReadWrite);
  ::setrlimit(RLIMIT_NOFILE, &previous);
  EXPECT_EQ(fault, Fault::TooManyFiles);
}

// A sparse file past 4 GiB, where 32-bit positions would wrap.
TEST_F(DiskFileSystemTest, PositionsPastFourGiB) {
  constexpr std::uint64_t kLength = (std::uint64_t{5} << 30) + 3;
  constexpr std::uint64_t kAt = (std::uint64_t{1} << 32) + 5;
  {
    const int fd = ::open(folder_.at("BIG.WAD").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const bool grown = ::ftruncate(fd, static_cast<off_t>(kLength)) == 0;
    ::close(fd);
    if (!grown) GTEST_SKIP() << "this disk does not hold a 5 GiB sparse file";
  }
  {
    auto file = mustOpen("big.wad", Access::ReadWrite);
    ASSERT_NE(file, nullptr);
    std::uint64_t length = 0;
    EXPECT_EQ(file->length(length), std::nullopt);
    EXPECT_EQ(length, kLength);
    EXPECT_EQ(file->writeAt(kAt, bytesOf("XYZ")), std::nullopt);
    EXPECT_EQ(file->writeAt(kLength, bytesOf("END")), std::nullopt);
    EXPECT_EQ(file->length(length), std::nullopt);
    EXPECT_EQ(length, kLength + 3);
  }
  // Read back through the channels, with their 1-based positions.
  Files files(*disk_);
  files.openFile("BIG.WAD", 1, Access::ReadOnly);
  EXPECT_EQ(files.fileLength(1), kLength + 3);
  std::uint8_t got[5] = {};
  files.readBytesAt(1, kAt, got);  // offset kAt - 1
  EXPECT_EQ(std::string(got, got + 5), std::string("\0XYZ\0", 5));
  EXPECT_EQ(files.readByteAt(1, kAt + 1 - (std::uint64_t{1} << 32)), 0);  // the wrapped place
  EXPECT_EQ(files.readByteAt(1, kLength + 3), 'D');
  EXPECT_EQ(files.readByteAt(1, kLength + 4), 0);
}

}  // namespace
}  // namespace common
