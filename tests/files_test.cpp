// Byte access on channels, over the memory file system (and a counter of its reads).

#include "common/files/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "tests/support/forwarding_file.h"

namespace common {

// Faults print as their messages in test output.
inline void PrintTo(Fault fault, std::ostream* out) { *out << faultMessage(fault); }

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A file of `size` bytes that differ from their neighbours and from the same place in
// the next block, so a byte read from a wrong offset shows.
Bytes patterned(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

// Counts the reads that reach the file system under the channels.
class CountingFileSystem final : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) override {
    auto file = inner_.open(name, access, fault);
    if (!file) return nullptr;
    return std::make_unique<Counted>(std::move(file), reads, asked);
  }
  int reads = 0;
  std::uint64_t asked = 0;  // the bytes those reads asked for

 private:
  class Counted final : public testsupport::ForwardingFile {
   public:
    Counted(std::unique_ptr<OpenFile> inner, int& reads, std::uint64_t& asked)
        : ForwardingFile(std::move(inner)), reads_(reads), asked_(asked) {}
    std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::size_t& got) override {
      ++reads_;
      asked_ += out.size();
      return ForwardingFile::readAt(offset, out, got);
    }

   private:
    int& reads_;
    std::uint64_t& asked_;
  };
  FileSystem& inner_;
};

// Runs an operation that must fail, and gives its failure.
std::optional<Failure> failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

void expectFailure(const std::function<void()>& operation, Fault fault, Operation where,
                   int channel) {
  const std::optional<Failure> failure = failureOf(operation);
  ASSERT_TRUE(failure.has_value()) << "no failure, expected " << faultMessage(fault);
  EXPECT_EQ(failure->fault(), fault);
  EXPECT_EQ(failure->where().operation, where);
  EXPECT_EQ(failure->where().site, static_cast<std::uint16_t>(channel));
}

class FilesTest : public ::testing::Test {
 protected:
  MemoryFileSystem memory_;
  CountingFileSystem counting_{memory_};
  Files files_{counting_};
};

TEST_F(FilesTest, BytesPastTheEndReadAsZero) {
  memory_.addFile("E1M1.WAD", std::string_view("ABC"));
  files_.openFile("E1M1.WAD", 1, Access::ReadOnly);
  struct Case {
    std::uint64_t position;
    std::uint8_t byte;
  };
  const std::vector<Case> cases = {
      {1, 'A'},
      {3, 'C'},
      {4, 0},  // length + 1
      {5, 0},
      {1000000, 0},
      {kFourGiB + 1, 0},  // would be 'A' if the position wrapped at 32 bits
      {std::uint64_t{1} << 63, 0},
      {~std::uint64_t{0}, 0},
      {2, 'B'},  // and back inside after all that
  };
  for (const Case& c : cases) EXPECT_EQ(files_.readByteAt(1, c.position), c.byte) << c.position;

  std::uint8_t out[5] = {1, 1, 1, 1, 1};
  files_.readBytesAt(1, 2, out);
  EXPECT_EQ(Bytes(out, out + 5), Bytes({'B', 'C', 0, 0, 0}));
  files_.readBytesAt(1, ~std::uint64_t{0} - 2, out);  // the span would run past 2^64
  EXPECT_EQ(Bytes(out, out + 5), Bytes(5, 0));
  EXPECT_EQ(memory_.text("E1M1.WAD"), "ABC") << "reading never changes the file";
}

// Reads of every size, in an order that keeps moving the buffer, against the file itself.
TEST_F(FilesTest, ReadsAgreeWithTheFileAcrossBufferEdges) {
  const Bytes file = patterned(300000);
  memory_.addFile("BIG.WAD", file);
  struct Case {
    std::uint64_t position;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {1, 1},
      {4096, 2},
      {4097, 1},
      {65536, 1},
      {65537, 1},
      {61441, 4096},
      {61440, 4097},
      {65530, 20},
      {1, 65536},
      {8192, 61440},
      {60000, 61439},
      {60000, 61441},
      {131000, 2000},
      {299990, 20},
      {300000, 1},
      {300001, 5},
      {250000, 100000},
      {4095, 3},
      {1, 300000},
      {123457, 7},
      // Either side of the length from which a read that the buffer lacks goes straight
      // into the span, inside the file, across a refill's end and across the file's end.
      {1, 255},
      {2, 256},
      {65400, 255},
      {65400, 256},
      {299800, 255},
      {299800, 256},
      {299900, 255},
      {61441, 255},
  };
  auto expected = [&](const Case& c) {
    Bytes bytes(c.count, 0);
    for (std::size_t i = 0; i < c.count; ++i)
      if (c.position - 1 + i < file.size()) bytes[i] = file[c.position - 1 + i];
    return bytes;
  };
  files_.openFile("big.wad", 1, Access::ReadOnly);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[round == 0 ? k : cases.size() - 1 - k];
      Bytes out(c.count, 0xEE);
      files_.readBytesAt(1, c.position, out);
      EXPECT_EQ(out, expected(c)) << "position " << c.position << ", " << c.count << " bytes";
      if (c.count == 1) {
        EXPECT_EQ(files_.readByteAt(1, c.position), expected(c)[0]);
      }
    }
  }
}

TEST_F(FilesTest, ByteWiseReadsAreServedFromTheBuffer) {
  const Bytes file = patterned(200000);
  memory_.addFile("E1M1.WAD", file);
  files_.openFile("E1M1.WAD", 1, Access::ReadOnly);
  const int before = counting_.reads;
  for (std::uint64_t position = 1; position <= file.size() + 10; ++position)
    ASSERT_EQ(files_.readByteAt(1, position), position <= file.size() ? file[position - 1] : 0);
  EXPECT_LE(counting_.reads - before, 5) << "200000 bytes forward";

  const int forward = counting_.reads;
  for (std::uint64_t position = 8192; position >= 1; --position)
    ASSERT_EQ(files_.readByteAt(1, position), file[position - 1]);
  EXPECT_LE(counting_.reads - forward, 3) << "8192 bytes backward";

  // Far past the end the answer is known from one read.
  const int atEnd = counting_.reads;
  for (std::uint64_t position = 300000; position < 301000; ++position)
    ASSERT_EQ(files_.readByteAt(1, position), 0);
  EXPECT_LE(counting_.reads - atEnd, 1);

  // A long read goes straight into the caller's span, in one read.
  const int direct = counting_.reads;
  Bytes all(file.size());
  files_.readBytesAt(1, 1, all);
  EXPECT_EQ(all, file);
  EXPECT_EQ(counting_.reads - direct, 1);
}

// A lump's records are read once, as views into the channel's buffer: a block asks the file
// for its own bytes only, however short, what the buffer holds is not read again, and zeros
// lie behind the file's end even where the buffer held other bytes before.
TEST_F(FilesTest, BlockViewsAskForTheirOwnBytesOnlyAndEndInZeros) {
  const Bytes file = patterned(100000);
  memory_.addFile("E1M1.WAD", file);
  files_.openFile("E1M1.WAD", 1, Access::ReadOnly);
  const auto expectFileBytes = [&](std::span<const std::uint8_t> got, std::uint64_t position) {
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::uint64_t at = position - 1 + i;
      ASSERT_EQ(got[i], at < file.size() ? file[at] : 0) << position << " + " << i;
    }
  };
  struct Case {
    std::uint64_t position;
    std::size_t size;
    std::uint64_t asked;  // of the file
  };
  // clang-format off
  const std::vector<Case> cases{
      {5000,   Files::kBlockBytes, Files::kBlockBytes},  // the whole buffer, every byte read
      {5000,   10,    0},       // held already
      {70000,  255,   0},
      {69000,  20000, 20000},   // partly held: read again, as one block
      {99995,  20,    20},      // across the end: the missing bytes read as 0
      {100001, 14,    0},       // wholly past the end, known from the read before
      {1,      100,   100},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::uint64_t before = counting_.asked;
    const auto got = files_.blockAt(1, c.position, c.size);
    ASSERT_EQ(got.size(), c.size);
    expectFileBytes(got, c.position);
    EXPECT_EQ(counting_.asked - before, c.asked) << c.position;
  }
  // The buffer full of the file's bytes, then a byte-wise read near the end refills only its
  // front: a view across the end still ends in zeros.
  (void)files_.blockAt(1, 30001, Files::kBlockBytes);
  (void)files_.readByteAt(1, 99990);
  const int buffered = counting_.reads;
  const auto tail = files_.blockAt(1, 99001, 5000);
  EXPECT_EQ(counting_.reads, buffered);
  expectFileBytes(tail, 99001);
  // Past the last position a file can have, the bytes read as 0 too.
  const auto far = files_.blockAt(1, ~std::uint64_t{0} - 9, 100);
  ASSERT_EQ(far.size(), 100u);
  EXPECT_TRUE(std::all_of(far.begin(), far.end(), [](std::uint8_t b) { return b == 0; }));
  expectFailure([&] { (void)files_.blockAt(1, 0, 4); }, Fault::BadRecordNumber,
                Operation::ReadBytes, 1);
}

TEST_F(FilesTest, PositionsBelowOneAreBadRecordNumbers) {
  memory_.addFile("REPORT.TXT", std::string_view("text"));
  files_.openFile("REPORT.TXT", 2, Access::ReadWrite);
  std::uint8_t out[1];
  expectFailure([&] { files_.readByteAt(2, 0); }, Fault::BadRecordNumber, Operation::ReadBytes, 2);
  expectFailure([&] { files_.readBytesAt(2, 0, out); }, Fault::BadRecordNumber,
                Operation::ReadBytes, 2);
  expectFailure([&] { files_.writeBytesAt(2, 0, bytesOf("X")); }, Fault::BadRecordNumber,
                Operation::WriteBytes, 2);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "text");
}

TEST_F(FilesTest, WritesReplaceAndGrowAndAreReadBack) {
  memory_.addFile("REPORT.TXT", std::string_view("ABC"));
  files_.openFile("report.txt", 2, Access::ReadWrite);
  EXPECT_EQ(files_.readByteAt(2, 2), 'B');  // now in the buffer

  files_.writeBytesAt(2, 2, bytesOf("b"));
  EXPECT_EQ(files_.readByteAt(2, 2), 'b') << "a write reaches the buffer";
  EXPECT_EQ(files_.fileLength(2), 3u);

  files_.writeBytesAt(2, files_.fileLength(2) + 1, bytesOf("D"));  // length + 1 appends
  EXPECT_EQ(files_.fileLength(2), 4u);
  EXPECT_EQ(files_.readByteAt(2, 4), 'D');

  files_.writeBytesAt(2, 10, bytesOf("JK"));  // a gap of five bytes
  EXPECT_EQ(files_.fileLength(2), 11u);
  files_.writeBytesAt(2, 5, {});  // nothing written, nothing changed
  EXPECT_EQ(files_.fileLength(2), 11u);
  files_.closeFile(2);
  EXPECT_EQ(memory_.text("REPORT.TXT"), std::string("AbCD\0\0\0\0\0JK", 11));
}

TEST_F(FilesTest, AWriteOnOneChannelIsSeenOnAnother) {
  memory_.addFile("WADS/SAME.WAD", std::string_view("PWAD...."));
  files_.openFile("WADS\\SAME.WAD", 1, Access::ReadOnly);
  files_.openFile("wads/same.wad", 2, Access::ReadWrite);
  EXPECT_EQ(files_.identity(1), files_.identity(2));
  EXPECT_EQ(files_.readByteAt(1, 1), 'P');
  EXPECT_EQ(files_.fileLength(1), 8u);  // known to channel 1 before the other one writes
  files_.writeBytesAt(2, 1, bytesOf("I"));
  EXPECT_EQ(files_.readByteAt(1, 1), 'I');
  files_.writeBytesAt(2, 9, bytesOf("!"));
  EXPECT_EQ(files_.fileLength(1), 9u);
  EXPECT_EQ(files_.readByteAt(1, 9), '!');
}

// Every channel on a file forgets what it read when another writes or appends to it, the
// lowest and the highest numbers too, whichever of them writes.
TEST_F(FilesTest, AWriteIsSeenOnEveryChannelOfTheFile) {
  struct Case {
    const char* name;
    int reader;
    int writer;
  };
  const Case cases[] = {{"A.WAD", 1, 255}, {"B.WAD", 255, 1}, {"C.WAD", 254, 2}, {"D.WAD", 3, 4}};
  for (const Case& c : cases) {
    memory_.addFile(c.name, std::string_view("PWAD"));
    files_.openFile(c.name, c.reader, Access::ReadOnly);
    files_.openFile(c.name, c.writer, Access::ReadWrite);
    EXPECT_EQ(files_.readByteAt(c.reader, 1), 'P');
    EXPECT_EQ(files_.fileLength(c.reader), 4u);
    files_.writeBytesAt(c.writer, 1, bytesOf("I"));
    EXPECT_EQ(files_.readByteAt(c.reader, 1), 'I') << c.name;
    files_.openFile(c.name, c.writer, Access::Append);
    files_.appendBytes(c.writer, bytesOf("!!"));
    EXPECT_EQ(files_.fileLength(c.reader), 6u) << c.name;
    EXPECT_EQ(files_.readByteAt(c.reader, 6), '!') << c.name;
    files_.closeAll();
  }
}

TEST_F(FilesTest, MissingFileReadsEmptyAndIsCreatedOnlyForWriting) {
  memory_.addFolder("WADS");
  files_.openFile("WADS\\Typo.wad", 1, Access::ReadOnly);
  EXPECT_EQ(files_.fileLength(1), 0u);
  EXPECT_EQ(files_.readByteAt(1, 1), 0);
  files_.closeFile(1);
  EXPECT_TRUE(memory_.filePaths().empty()) << "reading a missing name created a file";
  // Written, it is created under the name as typed.
  files_.openFile("WADS\\Typo.txt", 1, Access::ReadWrite);
  EXPECT_EQ(files_.fileLength(1), 0u);
  files_.closeFile(1);
  EXPECT_EQ(memory_.filePaths(), std::vector<std::string>{"WADS/Typo.txt"});
}

TEST_F(FilesTest, ExistingFileIsNeverCutShort) {
  memory_.addFile("REPORT.TXT", std::string_view("earlier maps\r\n"));
  files_.openFile("REPORT.TXT", 2, Access::ReadWrite);
  files_.closeFile(2);
  files_.openFile("REPORT.TXT", 2, Access::ReadWrite);
  files_.writeBytesAt(2, 1, bytesOf("E"));
  files_.closeFile(2);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "Earlier maps\r\n");
}

struct OpenFaultCase {
  const char* what;
  std::function<void(MemoryFileSystem&)> setUp;
  std::string name;
  Access access;
  Fault fault;
};

class OpenFaultTest : public ::testing::TestWithParam<OpenFaultCase> {};

TEST_P(OpenFaultTest, FailsOnItsChannelAndLeavesItFree) {
  const OpenFaultCase& c = GetParam();
  for (int channel : {1, 2, 4}) {
    MemoryFileSystem memory;
    memory.addFile("WADS/E1M1.WAD", std::string_view("IWAD"));
    c.setUp(memory);
    Files files(memory);
    expectFailure([&] { files.openFile(c.name, channel, c.access); }, c.fault, Operation::OpenFile,
                  channel);
    EXPECT_FALSE(files.isOpen(channel));
    EXPECT_EQ(memory.text("WADS/E1M1.WAD"), "IWAD");
  }
}

const auto kNothing = [](MemoryFileSystem&) {};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, OpenFaultTest,
    ::testing::Values(
        OpenFaultCase{"empty", kNothing, "", Access::ReadOnly, Fault::BadFileNameOrNumber},
        OpenFaultCase{"wildcard", kNothing, "WADS\\*.WAD", Access::ReadOnly, Fault::BadFileName},
        OpenFaultCase{"missing folder", kNothing, "MAPS\\E1M1.WAD", Access::ReadOnly,
                      Fault::PathNotFound},
        OpenFaultCase{"a folder", kNothing, "wads", Access::ReadOnly, Fault::PathFileAccess},
        OpenFaultCase{"read-only file for writing",
                      [](MemoryFileSystem& m) { m.setReadOnly("WADS/E1M1.WAD"); },
                      "WADS\\E1M1.WAD", Access::ReadWrite, Fault::PathFileAccess},
        OpenFaultCase{"locked", [](MemoryFileSystem& m) { m.setLocked("WADS/E1M1.WAD"); },
                      "wads\\e1m1.wad", Access::ReadOnly, Fault::PermissionDenied},
        OpenFaultCase{"folder full", [](MemoryFileSystem& m) { m.setFolderFull("WADS"); },
                      "WADS\\NEW.TXT", Access::ReadWrite, Fault::TooManyFiles},
        OpenFaultCase{"refused open",
                      [](MemoryFileSystem& m) { m.failOpen(1, Fault::PathFileAccess); },
                      "WADS\\E1M1.WAD", Access::ReadOnly, Fault::PathFileAccess}),
    [](const ::testing::TestParamInfo<OpenFaultCase>& faultCase) {
      std::string name = faultCase.param.what;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });
// clang-format on

TEST_F(FilesTest, ReadOnlyAndFullFoldersStillOpenWhatTheyMay) {
  memory_.addFile("WADS/E1M1.WAD", std::string_view("IWAD"));
  memory_.setReadOnly("WADS/E1M1.WAD");
  memory_.setFolderFull("WADS");
  files_.openFile("WADS\\E1M1.WAD", 1, Access::ReadOnly);  // exists, so no entry is needed
  EXPECT_EQ(files_.fileLength(1), 4u);
  expectFailure([&] { files_.writeBytesAt(1, 1, bytesOf("P")); }, Fault::PathFileAccess,
                Operation::WriteBytes, 1);
  EXPECT_EQ(memory_.text("WADS/E1M1.WAD"), "IWAD");
}

TEST_F(FilesTest, TheNthOpenFails) {
  memory_.addFile("A.WAD", std::string_view("a"));
  memory_.failOpen(2, Fault::PermissionDenied);
  memory_.failOpen(3, Fault::PathNotFound);
  files_.openFile("A.WAD", 1, Access::ReadOnly);
  expectFailure([&] { files_.openFile("A.WAD", 2, Access::ReadOnly); }, Fault::PermissionDenied,
                Operation::OpenFile, 2);
  expectFailure([&] { files_.openFile("A.WAD", 4, Access::ReadOnly); }, Fault::PathNotFound,
                Operation::OpenFile, 4);
  files_.openFile("A.WAD", 4, Access::ReadOnly);
  EXPECT_TRUE(files_.isOpen(1));
  EXPECT_TRUE(files_.isOpen(4));
}

TEST_F(FilesTest, AWriteCrossingTheLimitIsDiskFullAndTakesBackWhatItAdded) {
  files_.openFile("REPORT.TXT", 2, Access::ReadWrite);
  files_.openFile("REPORT.TXT", 3, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(3, 1), 0);
  memory_.limitWrites(5);
  files_.writeBytesAt(2, 1, bytesOf("ABC"));
  EXPECT_EQ(files_.fileLength(2), 3u);
  expectFailure([&] { files_.writeBytesAt(2, 4, bytesOf("DEFG")); }, Fault::DiskFull,
                Operation::WriteBytes, 2);
  EXPECT_EQ(files_.fileLength(2), 3u);
  EXPECT_EQ(files_.fileLength(3), 3u);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "ABC");
  // Over the end: the bytes it replaced stay replaced, only the ones it added go.
  memory_.limitWrites(3);
  expectFailure([&] { files_.writeBytesAt(2, 2, bytesOf("xyzw")); }, Fault::DiskFull,
                Operation::WriteBytes, 2);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "Axy");
  EXPECT_EQ(files_.readByteAt(3, 3), 'y');
  EXPECT_EQ(files_.readByteAt(3, 4), 0);
  // Behind the end: the gap it would have left is not kept either.
  expectFailure([&] { files_.writeBytesAt(2, 20, bytesOf("H")); }, Fault::DiskFull,
                Operation::WriteBytes, 2);
  EXPECT_EQ(files_.fileLength(2), 3u);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "Axy");
}

// A file open for writing may grow behind the channel's back (another program adding to the
// report between two outputs): its length is the file's own, so the next output goes behind
// the other program's bytes, and a write cut short takes back only what it added itself.
TEST_F(FilesTest, AFileOpenForWritingHasTheLengthOtherWritersGaveIt) {
  memory_.addFile("REPORT.TXT", std::string_view("ABC"));
  files_.openFile("REPORT.TXT", 2, Access::ReadWrite);
  EXPECT_EQ(files_.fileLength(2), 3u);
  files_.writeBytesAt(2, 4, bytesOf("DE"));
  EXPECT_EQ(files_.fileLength(2), 5u);

  Fault fault = Fault::PathFileAccess;
  auto other = memory_.open("REPORT.TXT", Access::ReadWrite, fault);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->writeAt(5, bytesOf("xyz")), std::nullopt);
  EXPECT_EQ(files_.fileLength(2), 8u);

  memory_.limitWrites(2);
  expectFailure([&] { files_.writeBytesAt(2, files_.fileLength(2) + 1, bytesOf("FGHI")); },
                Fault::DiskFull, Operation::WriteBytes, 2);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "ABCDExyz");
}

// A channel opened for appending writes each piece at the end the file has then: behind
// what another program added, never over it; only such a channel takes appends.
TEST_F(FilesTest, AppendsGoBehindWhatAnotherWriterAdded) {
  memory_.addFile("REPORT.TXT", std::string_view("ABC"));
  files_.openFile("REPORT.TXT", 2, Access::Append);
  files_.openFile("REPORT.TXT", 3, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(3, 3), 'C');
  files_.appendBytes(2, bytesOf("DE"));
  Fault fault = Fault::PathFileAccess;
  auto other = memory_.open("REPORT.TXT", Access::Append, fault);
  ASSERT_NE(other, nullptr);
  std::size_t done = 0;
  ASSERT_EQ(other->append(bytesOf("xyz"), done), std::nullopt);
  EXPECT_EQ(done, 3u);
  files_.appendBytes(2, bytesOf("FG"));
  files_.appendBytes(2, {});
  EXPECT_EQ(memory_.text("REPORT.TXT"), "ABCDExyzFG");
  EXPECT_EQ(files_.fileLength(3), 10u);
  EXPECT_EQ(files_.readByteAt(3, 10), 'G');

  files_.openFile("REPORT.TXT", 4, Access::ReadWrite);
  expectFailure([&] { files_.appendBytes(4, bytesOf("H")); }, Fault::PathFileAccess,
                Operation::WriteBytes, 4);
  expectFailure([&] { files_.appendBytes(3, bytesOf("H")); }, Fault::PathFileAccess,
                Operation::WriteBytes, 3);
  EXPECT_EQ(memory_.text("REPORT.TXT"), "ABCDExyzFG");
}

// An append cut short is not continued: its own bytes are taken back while the file still
// ends with them, and left when another program has added behind them since.
class CuttingShort final : public FileSystem {
 public:
  CuttingShort(MemoryFileSystem& memory, bool otherAddsAfter)
      : memory_(memory), otherAddsAfter_(otherAddsAfter) {}
  std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) override {
    return std::make_unique<Short>(memory_.open(name, access, fault), *this);
  }
  int appends = 0;

 private:
  class Short final : public testsupport::ForwardingFile {
   public:
    Short(std::unique_ptr<OpenFile> file, CuttingShort& owner)
        : ForwardingFile(std::move(file)), owner_(owner) {}
    std::optional<Fault> append(std::span<const std::uint8_t> bytes, std::size_t& done) override {
      ++owner_.appends;
      owner_.memory_.limitWrites(2);
      auto fault = ForwardingFile::append(bytes, done);
      owner_.memory_.limitWrites(1000);
      if (owner_.otherAddsAfter_) {
        Fault refused = Fault::PathFileAccess;
        auto other = owner_.memory_.open("REPORT.TXT", Access::Append, refused);
        std::size_t added = 0;
        EXPECT_EQ(other->append(bytesOf("!!"), added), std::nullopt);
      }
      return fault;
    }

   private:
    CuttingShort& owner_;
  };
  MemoryFileSystem& memory_;
  bool otherAddsAfter_;
};

// The disk takes two of the four bytes. Whole pieces among them stay (a map's lumps written
// together), the rest is taken back.
TEST_F(FilesTest, AnAppendCutShortTakesBackOnlyItsOwnBytes) {
  struct Case {
    bool otherAddsAfter;
    std::vector<std::size_t> pieceEnds;
    std::string_view left;
  };
  // clang-format off
  const Case cases[] = {
      {false, {},        "ABC"},
      {true,  {},        "ABCDE!!"},
      {false, {1, 3},    "ABCD"},     // "D" whole, "EF" not
      {false, {2, 4},    "ABCDE"},    // "DE" whole
      {false, {3},       "ABC"},      // "DEF" not whole
      {true,  {1, 3},    "ABCDE!!"},  // another program's text behind: nothing taken back
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.otherAddsAfter ? "another program added behind" : "alone") +
                 ", left " + std::string(c.left));
    MemoryFileSystem memory;
    memory.addFile("REPORT.TXT", std::string_view("ABC"));
    CuttingShort cutting(memory, c.otherAddsAfter);
    Files files(cutting);
    files.openFile("REPORT.TXT", 2, Access::Append);
    expectFailure([&] { files.appendBytes(2, bytesOf("DEFG"), c.pieceEnds); }, Fault::DiskFull,
                  Operation::WriteBytes, 2);
    EXPECT_EQ(cutting.appends, 1) << "a short write is never continued";
    EXPECT_EQ(memory.text("REPORT.TXT"), c.left);
    EXPECT_EQ(files.fileLength(2), c.left.size());
  }
}

TEST_F(FilesTest, FreeChannels) {
  std::uint8_t out[1];
  const std::vector<std::pair<std::function<void()>, Operation>> operations = {
      {[&] { files_.fileLength(3); }, Operation::FileLength},
      {[&] { files_.readByteAt(3, 1); }, Operation::ReadBytes},
      {[&] { files_.readBytesAt(3, 1, out); }, Operation::ReadBytes},
      {[&] { files_.writeBytesAt(3, 1, bytesOf("x")); }, Operation::WriteBytes},
      {[&] { files_.identity(3); }, Operation::OpenFile},
  };
  for (const auto& [operation, where] : operations)
    expectFailure(operation, Fault::BadFileNameOrNumber, where, 3);

  for (int channel : {0, -1, 256})
    expectFailure([&] { files_.openFile("A.WAD", channel, Access::ReadOnly); },
                  Fault::BadFileNameOrNumber, Operation::OpenFile, channel);
  EXPECT_FALSE(memory_.exists("A.WAD")) << "a refused channel creates nothing";

  files_.closeFile(3);  // closing a free channel does nothing
  for (int channel : {0, -1, 256, 100000}) {
    EXPECT_FALSE(files_.isOpen(channel)) << channel;
    files_.closeFile(channel);
  }
  files_.openFile("A.WAD", 3, Access::ReadOnly);
  EXPECT_TRUE(files_.isOpen(3));
  files_.closeFile(3);
  EXPECT_FALSE(files_.isOpen(3));
  expectFailure([&] { files_.fileLength(3); }, Fault::BadFileNameOrNumber, Operation::FileLength,
                3);
}

TEST_F(FilesTest, OpeningAChannelInUseClosesItsFileFirst) {
  memory_.addFile("ONE.WAD", std::string_view("1"));
  memory_.addFile("TWO.WAD", std::string_view("2"));
  files_.openFile("ONE.WAD", 1, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(1, 1), '1');
  files_.openFile("TWO.WAD", 1, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(1, 1), '2') << "nothing of the first file's buffer is left";
  expectFailure([&] { files_.openFile("NO\\ONE.WAD", 1, Access::ReadOnly); }, Fault::PathNotFound,
                Operation::OpenFile, 1);
  EXPECT_FALSE(files_.isOpen(1));
}

TEST_F(FilesTest, CloseAllFreesEveryChannel) {
  files_.openFile("A.WAD", 1, Access::ReadOnly);
  files_.openFile("B.WAD", 2, Access::ReadWrite);
  files_.openFile("C.WAD", 4, Access::ReadOnly);
  files_.closeAll();
  for (int channel : {1, 2, 4}) EXPECT_FALSE(files_.isOpen(channel));
  files_.closeAll();
}

TEST_F(FilesTest, IdentityTellsFilesApart) {
  memory_.addFile("ONE.WAD", std::string_view("1"));
  memory_.addFile("TWO.WAD", std::string_view("1"));
  files_.openFile("ONE.WAD", 1, Access::ReadOnly);
  files_.openFile("one.wad", 2, Access::ReadWrite);
  files_.openFile("TWO.WAD", 4, Access::ReadOnly);
  EXPECT_EQ(files_.identity(1), files_.identity(2));
  EXPECT_NE(files_.identity(1), files_.identity(4));
}

TEST_F(FilesTest, PositionsPastFourGiB) {
  memory_.addFile("BIG.WAD", std::string_view("PWAD"));
  memory_.resizeFile("BIG.WAD", 6 * kFourGiB / 4);  // 6 GiB, held sparse
  files_.openFile("BIG.WAD", 1, Access::ReadWrite);
  EXPECT_EQ(files_.fileLength(1), 6 * kFourGiB / 4);
  files_.writeBytesAt(1, kFourGiB + 1, bytesOf("XY"));
  files_.writeBytesAt(1, files_.fileLength(1) + 1, bytesOf("END"));
  EXPECT_EQ(files_.fileLength(1), 6 * kFourGiB / 4 + 3);
  files_.openFile("BIG.WAD", 2, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(2, 1), 'P') << "not overwritten by a wrapped position";
  EXPECT_EQ(files_.readByteAt(2, kFourGiB), 0);
  EXPECT_EQ(files_.readByteAt(2, kFourGiB + 1), 'X');
  EXPECT_EQ(files_.readByteAt(2, kFourGiB + 2), 'Y');
  EXPECT_EQ(files_.readByteAt(2, 6 * kFourGiB / 4 + 3), 'D');
  EXPECT_EQ(files_.readByteAt(2, 6 * kFourGiB / 4 + 4), 0);
  memory_.resizeFile("BIG.WAD", 2);
  EXPECT_EQ(files_.fileLength(2), 2u);
  files_.openFile("BIG.WAD", 2, Access::ReadOnly);
  EXPECT_EQ(files_.readByteAt(2, 3), 0) << "cut as ftruncate cuts";
}

}  // namespace
}  // namespace common
