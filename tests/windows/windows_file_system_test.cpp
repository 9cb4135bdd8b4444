// The disk file system on Windows: devices never opened, the failure table from Windows'
// errors, drive letters, both separators and letter case as Windows has them, code page 437
// names in UTF-16, no file made by reading, the report shared for reading, the same-file
// identity, and positions beyond 4 GiB.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files/file_system.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using common::Access;
using common::Fault;
using common::FileSystem;
using common::OpenFile;

// Removes a folder and all it holds, long paths included (given in their "\\?\" form).
void removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring entry = found.cFileName;
      if (entry == L"." || entry == L"..") continue;
      const std::wstring path = folder + L"\\" + entry;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        removeTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the temporary folder; `name(...)` gives the names typed for it.
class WindowsDisk : public testing::Test {
 protected:
  void SetUp() override {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test)
      if (c == '/') c = '-';
    folder_ = fs::temp_directory_path() /
              ("census-windows-" + std::to_string(GetCurrentProcessId()) + "-" + test);
    whole_ = L"\\\\?\\" + folder_.wstring();
    removeTree(whole_.wstring());
    fs::create_directories(whole_);
  }
  void TearDown() override { removeTree(whole_.wstring()); }

  std::string name(const std::string& inside) const { return folder_.string() + "\\" + inside; }

  void write(const std::string& inside, const std::string& text) {
    std::unique_ptr<OpenFile> file = open(inside, Access::ReadWrite);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->writeAt(0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              std::nullopt);
  }

  std::unique_ptr<OpenFile> open(const std::string& inside, Access access) {
    fault_.reset();
    Fault fault = Fault::BadFileName;
    std::unique_ptr<OpenFile> file = disk_->open(name(inside), access, fault);
    if (file == nullptr) fault_ = fault;
    return file;
  }

  std::vector<std::wstring> entries() const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().wstring());
    return names;
  }

  fs::path folder_;
  fs::path whole_;  // the folder in the form that long paths need
  std::unique_ptr<FileSystem> disk_ = platform::makeDiskFileSystem();
  std::optional<Fault> fault_;
};

std::uint64_t lengthOf(OpenFile& file) {
  std::uint64_t bytes = 0;
  EXPECT_EQ(file.length(bytes), std::nullopt);
  return bytes;
}

// Names that Windows finds as devices in every folder are refused before any open, for
// reading and for writing, whatever their letter case, extension or trailing blanks (the
// rule itself is tested on every system, in windows_names_test).
class WindowsDevices : public WindowsDisk, public testing::WithParamInterface<const char*> {};

TEST_P(WindowsDevices, AreRefusedAndNeverOpened) {
  for (const Access access : {Access::ReadOnly, Access::ReadWrite}) {
    EXPECT_EQ(open(GetParam(), access), nullptr) << GetParam();
    EXPECT_EQ(fault_, Fault::PathFileAccess) << GetParam();
  }
  EXPECT_TRUE(entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsDevices,
                         testing::Values("CON", "con.txt", "NUL", "nul.wad", "Aux", "PRN.TXT",
                                         "COM1", "com9.wad", "LPT1", "lpt9.txt", "CON .TXT",
                                         "CONOUT$", "conin$", "AUX.WAD.TXT"));

// Names that only look like devices are files like any other.
class WindowsNotDevices : public WindowsDisk, public testing::WithParamInterface<const char*> {};

TEST_P(WindowsNotDevices, AreFiles) {
  std::unique_ptr<OpenFile> file = open(GetParam(), Access::ReadWrite);
  ASSERT_NE(file, nullptr) << GetParam();
  file.reset();
  EXPECT_TRUE(fs::exists(folder_ / GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsNotDevices,
                         testing::Values("COM0.WAD", "COM10.TXT", "LPT.TXT", "CONSOLE.WAD",
                                         "NULL.TXT", "XCON.TXT", "E1M1.CON"));

TEST_F(WindowsDisk, TheDeviceNamespaceIsNeverOpened) {
  Fault fault = Fault::BadFileName;
  EXPECT_EQ(disk_->open("\\\\.\\NUL", Access::ReadOnly, fault), nullptr);
  EXPECT_EQ(fault, Fault::PathFileAccess);
  EXPECT_EQ(disk_->open("//./pipe/census", Access::ReadWrite, fault), nullptr);
  EXPECT_EQ(fault, Fault::PathFileAccess);
}

// The failure table, each condition from the Windows error that tells it.
struct FailureCase {
  const char* what;
  const char* typed;
  Access access;
  Fault fault;
};

class WindowsFailures : public WindowsDisk, public testing::WithParamInterface<FailureCase> {};

TEST_P(WindowsFailures, MapToTheFailureTable) {
  const FailureCase& c = GetParam();
  fs::create_directories(folder_ / "MAPS");
  write("MAPS\\E1M1.WAD", "PWAD");
  EXPECT_EQ(open(c.typed, c.access), nullptr) << c.what;
  EXPECT_EQ(fault_, c.fault) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsFailures,
    testing::Values(
        FailureCase{"missing folder", "NOPE\\E1M1.WAD", Access::ReadOnly, Fault::PathNotFound},
        FailureCase{"missing folder, writing", "NOPE\\R.TXT", Access::ReadWrite,
                    Fault::PathNotFound},
        FailureCase{"a file taken for a folder", "MAPS\\E1M1.WAD\\X.WAD", Access::ReadOnly,
                    Fault::PathNotFound},
        FailureCase{"a folder given as the file", "MAPS", Access::ReadOnly, Fault::PathFileAccess},
        FailureCase{"a folder given as the report", "MAPS", Access::ReadWrite,
                    Fault::PathFileAccess},
        FailureCase{"a name that ends in a separator", "MAPS\\", Access::ReadOnly,
                    Fault::PathFileAccess},
        FailureCase{"a wildcard", "MAPS\\E*.WAD", Access::ReadOnly, Fault::BadFileName},
        FailureCase{"a stream of a file", "MAPS\\E1M1.WAD:HIDDEN", Access::ReadWrite,
                    Fault::BadFileName}),
    [](const testing::TestParamInfo<FailureCase>& param) {
      std::string name;
      for (const char c : std::string(param.param.what))
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : '_';
      return name;
    });

TEST_F(WindowsDisk, AReadOnlyFileRefusesWriting) {
  write("LOCKED.TXT", "old");
  const std::wstring path = (folder_ / "LOCKED.TXT").wstring();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
    GTEST_SKIP() << "this system lets the file's owner write it all the same";
  }
  EXPECT_EQ(open("LOCKED.TXT", Access::ReadWrite), nullptr);
  EXPECT_EQ(fault_, Fault::PathFileAccess);
  EXPECT_NE(open("LOCKED.TXT", Access::ReadOnly), nullptr);
}

// Another program that holds a file without sharing it: "Permission denied".
TEST_F(WindowsDisk, AFileHeldByAnotherProgramIsPermissionDenied) {
  write("HELD.WAD", "PWAD");
  const std::wstring path = (folder_ / "HELD.WAD").wstring();
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const Access access : {Access::ReadOnly, Access::ReadWrite}) {
    EXPECT_EQ(open("HELD.WAD", access), nullptr);
    EXPECT_EQ(fault_, Fault::PermissionDenied);
  }
  CloseHandle(held);
  EXPECT_NE(open("HELD.WAD", Access::ReadOnly), nullptr);
}

// While the report is open others may read it, never write it; the WAD being read may be
// opened for writing as well, so that the program's own report channel reaches the
// same-file check instead of a sharing failure.
TEST_F(WindowsDisk, TheReportIsSharedForReadingAndTheWadForBoth) {
  std::unique_ptr<OpenFile> report = open("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(report, nullptr);
  const std::wstring path = (folder_ / "REPORT.TXT").wstring();
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  report.reset();

  write("MAPS.WAD", "PWAD");
  std::unique_ptr<OpenFile> wad = open("MAPS.WAD", Access::ReadOnly);
  ASSERT_NE(wad, nullptr);
  std::unique_ptr<OpenFile> again = open("maps.wad", Access::ReadWrite);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->identity(), wad->identity());
}

// Drive letters, "\" and "/", and letter case reach the same file; another file differs.
TEST_F(WindowsDisk, DriveLettersSeparatorsAndCaseNameTheSameFile) {
  write("E1M1.WAD", "PWAD");
  write("E1M2.WAD", "PWAD");
  std::unique_ptr<OpenFile> exact = open("E1M1.WAD", Access::ReadOnly);
  ASSERT_NE(exact, nullptr);
  std::string slashed = name("e1m1.wad");
  for (char& c : slashed)
    if (c == '\\') c = '/';
  slashed[0] = static_cast<char>(slashed[0] ^ 0x20);  // the drive letter in the other case
  Fault fault = Fault::BadFileName;
  std::unique_ptr<OpenFile> other = disk_->open(slashed, Access::ReadOnly, fault);
  ASSERT_NE(other, nullptr) << slashed;
  EXPECT_EQ(other->identity(), exact->identity());
  std::unique_ptr<OpenFile> second = open("E1M2.WAD", Access::ReadOnly);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->identity(), exact->identity());
}

// Reading a missing name gives an empty file and leaves nothing behind; writing creates it.
TEST_F(WindowsDisk, ReadingNeverCreatesAFile) {
  std::unique_ptr<OpenFile> missing = open("MISSING.WAD", Access::ReadOnly);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(lengthOf(*missing), 0u);
  std::vector<std::uint8_t> buffer(4, 0xFF);
  std::size_t got = 1;
  EXPECT_EQ(missing->readAt(0, buffer, got), std::nullopt);
  EXPECT_EQ(got, 0u);
  missing.reset();
  EXPECT_TRUE(entries().empty());

  std::unique_ptr<OpenFile> report = open("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(lengthOf(*report), 0u);
  EXPECT_TRUE(fs::exists(folder_ / "REPORT.TXT"));
}

// An open for writing keeps what the file holds: the report is appended to, never cut.
TEST_F(WindowsDisk, WritingNeverTruncates) {
  write("REPORT.TXT", "EARLIER RUN\r\n");
  std::unique_ptr<OpenFile> report = open("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(lengthOf(*report), 13u);
}

// Two programs appending to one report at once: the second is not refused, each write goes
// at the end the file has then, and the report can still be cut back.
TEST_F(WindowsDisk, TwoAppendersShareTheReport) {
  write("REPORT.TXT", "EARLIER RUN\r\n");
  std::unique_ptr<OpenFile> first = open("REPORT.TXT", Access::Append);
  std::unique_ptr<OpenFile> second = open("REPORT.TXT", Access::Append);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const auto bytes = [](std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  std::size_t done = 0;
  ASSERT_EQ(first->append(bytes("ONE\r\n"), done), std::nullopt);
  ASSERT_EQ(second->append(bytes("TWO\r\n"), done), std::nullopt);
  ASSERT_EQ(first->append(bytes("THREE\r\n"), done), std::nullopt);
  EXPECT_EQ(done, 7u);
  EXPECT_EQ(lengthOf(*second), 30u);
  ASSERT_EQ(second->setLength(23), std::nullopt);
  first.reset();
  second.reset();
  std::ifstream in(folder_ / "REPORT.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "EARLIER RUN\r\nONE\r\nTWO\r\n");
  std::unique_ptr<OpenFile> plain = open("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->append(bytes("X"), done), Fault::PathFileAccess);
}

// A write cut short is taken back by setting the length; a read-only channel refuses it.
TEST_F(WindowsDisk, TheLengthIsSetOnlyThroughAReadWriteChannel) {
  write("REPORT.TXT", "EARLIER RUN\r\nCUT");
  std::unique_ptr<OpenFile> report = open("REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->setLength(13), std::nullopt);
  EXPECT_EQ(lengthOf(*report), 13u);
  EXPECT_EQ(fs::file_size(folder_ / "REPORT.TXT"), 13u);
  std::unique_ptr<OpenFile> reader = open("REPORT.TXT", Access::ReadOnly);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->setLength(0), Fault::PathFileAccess);
  EXPECT_EQ(fs::file_size(folder_ / "REPORT.TXT"), 13u);
}

// The code page 437 bytes of a name are the characters the PC screen shows for them.
TEST_F(WindowsDisk, Cp437NamesReachWindowsInUtf16) {
  write("\x82T\x90.WAD", "PWAD");  // é T É
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"\u00e9T\u00c9.WAD"});
  EXPECT_NE(open("\x90t\x82.wad", Access::ReadOnly), nullptr);  // É t é: case is Windows' own
}

// Positions past 4 GiB are not cut to 32 bits.
TEST_F(WindowsDisk, PositionsBeyondFourGigabytes) {
  std::unique_ptr<OpenFile> file = open("BIG.TXT", Access::ReadWrite);
  ASSERT_NE(file, nullptr);
  const std::uint64_t beyond = (std::uint64_t{1} << 32) + 5;
  const std::uint8_t bytes[] = {'F', 'A', 'R'};
  ASSERT_EQ(file->writeAt(beyond, bytes), std::nullopt);
  EXPECT_EQ(lengthOf(*file), beyond + 3);
  std::uint8_t back[4] = {};
  std::size_t got = 0;
  ASSERT_EQ(file->readAt(beyond, back, got), std::nullopt);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(back, back + 3), "FAR");
  ASSERT_EQ(file->readAt(5, back, got), std::nullopt);
  EXPECT_EQ(back[0], 0);  // nothing was written at the low 32 bits of the position
}

// A folder path longer than the classic 260 characters is still reached.
TEST_F(WindowsDisk, LongPaths) {
  std::string inside;
  for (int i = 0; i < 12; ++i) inside += std::string(24, static_cast<char>('A' + i)) + "\\";
  fs::create_directories(whole_ / inside);
  ASSERT_GT(name(inside).size(), 300u);
  std::unique_ptr<OpenFile> file = open(inside + "REPORT.TXT", Access::ReadWrite);
  ASSERT_NE(file, nullptr) << static_cast<int>(*fault_);
  EXPECT_NE(open(inside + "report.txt", Access::ReadOnly), nullptr);
}

// --- The census's paths: the folder walk and the names it joins ---------------------------

struct JoinCase {
  std::string folder;
  std::string joined;  // with "a.wad"
};
class CensusJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(CensusJoin, UsesTheBackslashAndNeverDoublesASeparator) {
  EXPECT_EQ(platform::joinPath(GetParam().folder, "a.wad"), GetParam().joined);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Paths, CensusJoin, testing::Values(
    JoinCase{"C:\\CENSUS", "C:\\CENSUS\\a.wad"},
    JoinCase{"C:\\CENSUS\\", "C:\\CENSUS\\a.wad"},
    JoinCase{"C:/CENSUS/", "C:/CENSUS/a.wad"},
    JoinCase{"C:\\", "C:\\a.wad"},
    JoinCase{"C:", "C:a.wad"},                   // the drive's current folder
    JoinCase{"\\\\host\\share", "\\\\host\\share\\a.wad"},
    JoinCase{"maps", "maps\\a.wad"}));
// clang-format on

std::vector<std::string> namesOf(const std::vector<platform::FolderEntry>& entries,
                                 platform::FolderEntry::Kind kind) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : entries)
    if (entry.kind == kind) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// A folder deeper than the classic 260 characters is looked at and read, as the file layer
// opens files there.
TEST_F(WindowsDisk, TheFolderWalkReachesLongPaths) {
  std::string inside;
  for (int i = 0; i < 12; ++i) inside += std::string(24, static_cast<char>('A' + i)) + "\\";
  fs::create_directories(whole_ / inside / "SUB");
  write(inside + "E1.WAD", "PWAD");
  write(inside + "\x82.wad", "PWAD");  // é
  const std::string deep = name(inside.substr(0, inside.size() - 1));
  ASSERT_GT(deep.size(), 300u);
  std::string reason;
  EXPECT_EQ(platform::pathKind(deep, reason), platform::PathKind::Folder) << reason;
  EXPECT_EQ(platform::pathKind(deep + "\\E1.WAD", reason), platform::PathKind::Other) << reason;
  EXPECT_EQ(platform::pathKind(deep + "\\NONE.WAD", reason), platform::PathKind::Missing);
  EXPECT_FALSE(reason.empty());
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::readFolder(deep, entries, reason)) << reason;
  using Kind = platform::FolderEntry::Kind;
  EXPECT_EQ(namesOf(entries, Kind::Other), (std::vector<std::string>{"E1.WAD", "\u00e9.wad"}));
  EXPECT_EQ(namesOf(entries, Kind::Folder), std::vector<std::string>{"SUB"});
  entries.clear();
  EXPECT_FALSE(platform::readFolder(deep + "\\NONE", entries, reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
