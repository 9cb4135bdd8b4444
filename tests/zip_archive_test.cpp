// The zip reader: formats judged by content, the central directory (stubs, ZIP64, damage),
// members inflated on demand, names, and the room a member takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "archive/content_kind.h"
#include "archive/zip_archive.h"
#include "tests/support/zip_builder.h"

namespace {

using archive::ContentKind;
using archive::ZipArchive;
using archive::ZipMemberFile;
using testsupport::Bytes;
using testsupport::bytesFile;
using testsupport::bytesOf;
using testsupport::deflatedEntry;
using testsupport::storedEntry;
using testsupport::ZipBuilder;
using testsupport::ZipEntry;

// Bytes that deflate well but not to nothing: a count in every fourth byte.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  // The count wraps at 256, so the pattern repeats after 1024 bytes: pattern(8) is 0, x, x, x, 1,
  // x, x, x. A shorter pattern is a prefix of a longer one, so a wrong length shows in a
  // comparison of sizes, not of content.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = i % 4 == 0 ? static_cast<std::uint8_t>(i / 4) : 'x';
  return bytes;
}

// Takes the zip from memory. A refused archive comes back as null with the cause in reason, which
// the damage tests compare word for word.
std::unique_ptr<ZipArchive> openArchive(const Bytes& zip, std::string& reason) {
  return ZipArchive::open(bytesFile(zip), reason);
}

// For archives that ought to open. The failure recorded here does not end the calling test, so
// callers still assert the result before they use it.
std::unique_ptr<ZipArchive> openArchive(const Bytes& zip) {
  std::string reason;
  auto archive = openArchive(zip, reason);
  EXPECT_TRUE(archive) << reason;
  return archive;
}

// The whole member, read 1000 bytes at a time; empty with the problem when a read fails.
Bytes readWhole(ZipMemberFile& file, std::string* problem = nullptr) {
  std::uint64_t length = 0;
  // Calls on a file return an optional fault, so a false value means success.
  EXPECT_FALSE(file.length(length));
  Bytes out;
  Bytes block(1000);
  for (std::uint64_t at = 0; at < length;) {
    std::size_t got = 0;
    // The fault itself says little, so the text comes from the member's own problem(). What was
    // read so far is dropped, and a failed read cannot pass for a short one.
    if (file.readAt(at, block, got)) {
      if (problem) *problem = file.problem();
      return {};
    }
    // A read that succeeds with no bytes would leave the position where it is and loop forever.
    // Stopping gives a short result, which then fails the caller's comparison.
    if (got == 0) break;
    // The last block is usually partly filled: a member of 2500 bytes gives 1000, 1000 and 500,
    // and the rest of the block still holds bytes of the read before.
    out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    at += got;
  }
  return out;
}

// Opens a member and reads it to its end. A refusal at opening and a failure while reading both
// end as empty bytes with the text in problem, so tests of damage need not know which step finds
// it. An empty member gives empty bytes too, and problem tells the two apart. An index past the
// members throws.
Bytes readMember(const ZipArchive& archive, std::size_t index, std::string* problem = nullptr,
                 archive::MemberRoom room = {}) {
  std::string reason;
  auto file = archive.openMember(archive.members().at(index), room, reason);
  if (!file) {
    if (problem) *problem = reason;
    return {};
  }
  return readWhole(*file, problem);
}

// --- content --------------------------------------------------------------------------------

struct KindCase {
  const char* what;
  Bytes bytes;
  ContentKind kind;
};

// Offset 257 is where a tar header keeps its magic. The 600 bytes cover the whole 512-byte header
// block, with zeros around the text.
Bytes at257(std::string_view text) {
  Bytes bytes(600, 0);
  std::copy(text.begin(), text.end(), bytes.begin() + 257);
  return bytes;
}

TEST(ContentKind, IsJudgedByTheBytes) {
  // The first bytes are those of a program, so this zip can be told by its end record but not by
  // its start.
  Bytes stubbed = ZipBuilder().stub(bytesOf("MZ a program")).add(storedEntry("A", {})).bytes();
  // An end record starts at most 22 + 65535 bytes before the end of a file. With 200000 bytes in
  // front, a search that covers just the start of the file would miss it, and the comment keeps
  // the record away from the last 22 bytes.
  Bytes longStub(200000, 'S');
  Bytes farEnd = ZipBuilder().stub(longStub).add(storedEntry("A", {})).comment("note").bytes();
  // clang-format off
  const std::vector<KindCase> cases = {
      {"IWAD", bytesOf("IWAD\0\0\0\0"), ContentKind::Wad},
      {"PWAD", bytesOf("PWAD"), ContentKind::Wad},
      {"zip", ZipBuilder().add(storedEntry("A", {1})).bytes(), ContentKind::Zip},
      {"empty zip", ZipBuilder().bytes(), ContentKind::Zip},
      {"stub before a zip", stubbed, ContentKind::Zip},
      {"long stub, commented", farEnd, ContentKind::Zip},
      {"7z", bytesOf("7z\xBC\xAF\x27\x1C\0\x04"), ContentKind::SevenZip},
      {"RAR 4", bytesOf(std::string_view("Rar!\x1A\x07\x00", 7)), ContentKind::Rar},
      {"RAR 5", bytesOf(std::string_view("Rar!\x1A\x07\x01\x00", 8)), ContentKind::Rar},
      {"gzip", Bytes{0x1F, 0x8B, 8, 0}, ContentKind::Gzip},
      {"bzip2", bytesOf("BZh91AY&SY"), ContentKind::Bzip2},
      {"BZh without a block size", bytesOf("BZhx"), ContentKind::Unknown},
      {"xz", Bytes{0xFD, '7', 'z', 'X', 'Z', 0}, ContentKind::Xz},
      {"tar", at257("ustar\0000"), ContentKind::Tar},
      {"GNU tar", at257("ustar  "), ContentKind::Tar},
      {"text", bytesOf("hello, world\n"), ContentKind::Unknown},
      {"three bytes", bytesOf("PWA"), ContentKind::Unknown},
      {"nothing", Bytes{}, ContentKind::Unknown},
      {"lower-case pwad", bytesOf("pwad"), ContentKind::Unknown},
      {"an end record whose comment runs past the end", bytesOf("xxPK\x05\x06" "0000000000000000\x09\x00"), ContentKind::Unknown},
  };
  // clang-format on
  for (const KindCase& c : cases) {
    // Reset for each case, so that a result left by the case before cannot pass for this one.
    ContentKind kind = ContentKind::Unknown;
    // Unknown content is an answer and not a fault: the call succeeds for text and even for a file
    // of no bytes.
    ASSERT_FALSE(archive::kindOfFile(*bytesFile(c.bytes), kind)) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
  }
}

TEST(ContentKind, NamesTheFormats) {
  EXPECT_EQ(archive::contentKindName(ContentKind::SevenZip), "7z");
  EXPECT_EQ(archive::contentKindName(ContentKind::Rar), "RAR");
  EXPECT_EQ(archive::contentKindName(ContentKind::Gzip), "gzip");
  EXPECT_EQ(archive::contentKindName(ContentKind::Bzip2), "bzip2");
  EXPECT_EQ(archive::contentKindName(ContentKind::Xz), "xz");
  EXPECT_EQ(archive::contentKindName(ContentKind::Tar), "tar");
}

// --- reading --------------------------------------------------------------------------------

TEST(ZipArchive, ReadsStoredAndDeflatedMembers) {
  // Far longer than the 1000-byte blocks of readWhole, so the member is put together from 300
  // reads that each continue where the last one stopped.
  const Bytes big = pattern(300000);
  const Bytes zip = ZipBuilder()
                        .add(storedEntry("maps/E1M1.wad", bytesOf("PWAD stored")))
                        .add(deflatedEntry("maps/BIG.WAD", big))
                        .add(storedEntry("maps/", {}))
                        .add(deflatedEntry("empty.txt", {}))
                        .bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  const auto& members = archive->members();
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].name, "maps/E1M1.wad");
  EXPECT_EQ(members[1].size, big.size());
  // Shows that the member really went through deflate; otherwise both reads of it below would test
  // stored data.
  EXPECT_LT(members[1].compressedSize, big.size());
  // The slash at the end of the name makes this entry a folder.
  EXPECT_TRUE(members[2].folder());
  EXPECT_EQ(archive->stubBytes(), 0u);
  EXPECT_EQ(readMember(*archive, 0), bytesOf("PWAD stored"));
  EXPECT_EQ(readMember(*archive, 1), big);
  // Held in memory or spilled to a scratch file, the bytes are the same.
  EXPECT_EQ(readMember(*archive, 1, nullptr, {.memoryBytes = 0, .makeScratch = {}}), big);
  EXPECT_EQ(readMember(*archive, 3), Bytes{});
}

TEST(ZipArchive, FindsTheArchiveBehindAStub) {
  const Bytes stub = bytesOf("MZ\x90\0 a self-extracting program");
  // The stub stands in front of the archive in both rounds, but the reader reports its size in one
  // of them and 0 in the other. The members must read the same either way, so a wrong base for the
  // offsets shows as a missing header or wrong bytes.
  for (const bool moved : {false, true}) {
    const Bytes zip = ZipBuilder()
                          .stub(stub, moved)
                          .add(deflatedEntry("A.WAD", pattern(5000)))
                          .add(storedEntry("B.WAD", bytesOf("PWAD")))
                          .bytes();
    auto archive = openArchive(zip);
    ASSERT_TRUE(archive) << moved;
    EXPECT_EQ(archive->stubBytes(), moved ? 0 : stub.size());
    EXPECT_EQ(readMember(*archive, 0), pattern(5000)) << moved;
    EXPECT_EQ(readMember(*archive, 1), bytesOf("PWAD")) << moved;
  }
}

TEST(ZipArchive, ReadsZip64Records) {
  // ZIP64 adds a locator that holds an offset of its own, so the stub has to be allowed for there
  // as well as in the directory and the local headers.
  for (const bool stubbed : {false, true}) {
    ZipBuilder builder;
    if (stubbed) builder.stub(bytesOf("a stub"));
    // The sizes here would fit the ordinary 32-bit fields. Asking for the ZIP64 records outright
    // tests them without an archive of 4 GiB.
    const Bytes zip = builder.zip64()
                          .add(deflatedEntry("A.WAD", pattern(70000)))
                          .add(storedEntry("B.WAD", bytesOf("IWAD")))
                          .bytes();
    auto archive = openArchive(zip);
    ASSERT_TRUE(archive) << stubbed;
    ASSERT_EQ(archive->members().size(), 2u);
    EXPECT_EQ(archive->members()[0].size, 70000u);
    EXPECT_EQ(readMember(*archive, 0), pattern(70000));
    EXPECT_EQ(readMember(*archive, 1), bytesOf("IWAD"));
  }
}

TEST(ZipArchive, ReadsAZipInsideAZip) {
  // The same inner zip is packed twice, deflated and stored, so that the nested reader jumps about
  // in a member that must be inflated and in one that can be read in place.
  const Bytes inner = ZipBuilder().add(deflatedEntry("maps/E1M1.wad", pattern(20000))).bytes();
  const Bytes outer = ZipBuilder()
                          .add(deflatedEntry("inner.pk3", inner))
                          .add(storedEntry("stored.zip", inner))
                          .bytes();
  auto archive = openArchive(outer);
  ASSERT_TRUE(archive);
  for (std::size_t index : {0u, 1u}) {
    std::string reason;
    // Held as a shared pointer because the member is used twice, first to judge its content and
    // then as the file under the nested archive.
    std::shared_ptr<ZipMemberFile> member =
        archive->openMember(archive->members()[index], {}, reason);
    ASSERT_TRUE(member) << reason;
    ContentKind kind = ContentKind::Unknown;
    ASSERT_FALSE(archive::kindOfFile(*member, kind));
    EXPECT_EQ(kind, ContentKind::Zip);
    // The nested archive looks for its end record near the end of the member and then goes back to
    // the local headers, so the member has to serve reads that move backwards.
    auto nested = ZipArchive::open(member, reason);
    ASSERT_TRUE(nested) << reason;
    ASSERT_EQ(nested->members().size(), 1u);
    EXPECT_EQ(nested->members()[0].name, "maps/E1M1.wad");
    EXPECT_EQ(readMember(*nested, 0), pattern(20000));
  }
}

TEST(ZipArchive, NamesAreUtf8WhenTheyAreElseCodePage437) {
  ZipEntry flagged = storedEntry("maps/\xC3\x84rger.wad", {});
  // Bit 11 of the flags says that the name is UTF-8.
  flagged.flags = 0x0800;
  // The flag claims UTF-8, but 0x8E alone is a continuation byte with nothing before it. The bytes
  // decide and not the flag: the name is taken as code page 437, where 0x8E is Ä.
  ZipEntry flaggedButNot = storedEntry("\x8E.wad", {});
  flaggedButNot.flags = 0x0800;
  const Bytes zip = ZipBuilder()
                        .add(flagged)
                        .add(storedEntry("\xE2\x82\xAC.wad", {}))  // valid UTF-8, not flagged
                        .add(storedEntry("\x8E\x99\xE1.wad", {}))  // code page 437: ÄÖß
                        .add(flaggedButNot)
                        .bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  const auto& members = archive->members();
  EXPECT_EQ(members[0].name, "maps/\xC3\x84rger.wad");
  EXPECT_EQ(members[1].name, "\xE2\x82\xAC.wad");
  EXPECT_EQ(members[2].name, "\xC3\x84\xC3\x96\xC3\x9F.wad");
  // The bytes of the name as the archive has them stay available beside the converted name.
  EXPECT_EQ(members[2].storedName, "\x8E\x99\xE1.wad");
  EXPECT_EQ(members[3].name, "\xC3\x84.wad");
}

// An Info-ZIP Unicode path field: version 1, the CRC of the stored name, the UTF-8 name.
Bytes unicodePath(std::string_view stored, std::string_view utf8) {
  // The field's id 0x7075 in little-endian order, two bytes for the length that are filled in
  // last, and the version.
  Bytes field = {0x75, 0x70, 0, 0, 1};
  const std::uint32_t crc = testsupport::crcOf(bytesOf(stored));
  // The CRC goes in with its lowest byte first, as zip stores its numbers.
  for (int i = 0; i < 4; ++i) field.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  field.insert(field.end(), utf8.begin(), utf8.end());
  // The length leaves out the id and the length itself. For the ten bytes of "Ärger.wad" it is 1 +
  // 4 + 10 = 15. Only the low byte is set, so the UTF-8 name may have at most 250 bytes.
  field[2] = static_cast<std::uint8_t>(field.size() - 4);
  return field;
}

TEST(ZipArchive, TakesTheUnicodePathThatBelongsToTheName) {
  ZipEntry matching = storedEntry("?rger.wad", {});
  matching.extra = unicodePath("?rger.wad", "\xC3\x84rger.wad");
  // The field carries the CRC of "old name.wad", as after a tool that renamed the entry and left
  // the field behind. The CRC does not fit "renamed.wad", so the field is passed over.
  ZipEntry stale = storedEntry("renamed.wad", {});
  stale.extra = unicodePath("old name.wad", "\xC3\x84lter.wad");
  // Here the CRC fits, but the name in the field is half of a two-byte sequence. The stored name
  // stays rather than one that is not valid UTF-8.
  ZipEntry broken = storedEntry("broken.wad", {});
  broken.extra = unicodePath("broken.wad", "\xC3");
  auto archive = openArchive(ZipBuilder().add(matching).add(stale).add(broken).bytes());
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->members()[0].name, "\xC3\x84rger.wad");
  EXPECT_EQ(archive->members()[1].name, "renamed.wad");
  EXPECT_EQ(archive->members()[2].name, "broken.wad");
  EXPECT_EQ(readMember(*archive, 0), Bytes{});
}

TEST(ZipArchive, FindsTheEndRecordThatEndsTheFileFirst) {
  // The comment holds an end record's signature of its own, whose comment fits in the file.
  const std::string comment =
      std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\x01" + std::string(1, '\0') + "ab";
  ZipBuilder builder;
  builder.add(storedEntry("A.WAD", bytesOf("PWAD")));
  // The false record in the comment has 22 bytes and claims one byte of comment, so it ends at the
  // "a", one byte before the file does. The true record's comment runs exactly to the end, and
  // that decides between them. The builder is copied because it is used again below without this
  // comment.
  auto archive = openArchive(ZipBuilder(builder).comment(comment).bytes());
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->members().size(), 1u);
  EXPECT_EQ(readMember(*archive, 0), bytesOf("PWAD"));
  // Bytes appended behind an archive leave it readable.
  Bytes appended = builder.comment("a comment").bytes();
  // Now no record ends where the file ends. The reader has to fall back on one whose comment stops
  // earlier, here four bytes before the end.
  appended.insert(appended.end(), {'t', 'a', 'i', 'l'});
  auto again = openArchive(appended);
  ASSERT_TRUE(again);
  EXPECT_EQ(readMember(*again, 0), bytesOf("PWAD"));
}

// The refused cases are a sequence cut short, a continuation byte alone, longer spellings of a
// character that fits fewer bytes (C0 AF and E0 80 AF are both a slash), the surrogate U+D800 (ED
// A0 80), values above U+10FFFF (F4 90 and F5) and a second byte that is no continuation (C3 28).
TEST(ZipArchive, TellsWellFormedUtf8) {
  // clang-format off
  const std::vector<std::pair<std::string, bool>> cases = {
      {"plain", true}, {"\xC3\x84", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
      {"\xC3", false}, {"\x8E", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false}, {"\xC3\x28", false},
  };
  // clang-format on
  for (const auto& [text, valid] : cases) EXPECT_EQ(archive::isValidUtf8(text), valid) << text;
}

// --- members that are not read ----------------------------------------------------------------

TEST(ZipArchive, NamesMembersItDoesNotRead) {
  ZipEntry encrypted = storedEntry("SECRET.WAD", bytesOf("PWAD"));
  // Bit 0 of the flags marks an encrypted member. The payload itself is plain, so the refusal
  // rests on the entry's fields.
  encrypted.flags = 0x0001;
  // Both encrypted and of a method that is not read. The expected text names the encryption, so
  // that check has to come before the one of the method.
  ZipEntry aes = storedEntry("AES.WAD", bytesOf("PWAD"));
  aes.method = 99;
  aes.flags = 0x0001;
  ZipEntry bzip2 = storedEntry("BZ.WAD", bytesOf("BZh9"));
  bzip2.method = 12;
  // A method without a known name is told by its number alone, unlike bzip2 above.
  ZipEntry unknown = storedEntry("ODD.WAD", bytesOf("????"));
  unknown.method = 77;
  const Bytes zip = ZipBuilder()
                        .add(encrypted)
                        .add(aes)
                        .add(bzip2)
                        .add(unknown)
                        .add(storedEntry("PLAIN.WAD", bytesOf("PWAD")))
                        .bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  // clang-format off
  const std::vector<std::string> reasons = {
      "an encrypted member is not read",
      "an encrypted member is not read",
      "a member compressed with bzip2 (method 12) is not read",
      "a member compressed with method 77 is not read",
  };
  // clang-format on
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    // The reason can be had from the directory entry without opening the member, and openMember
    // must refuse with the same words.
    EXPECT_EQ(archive->members()[i].unreadable(), reasons[i]);
    std::string reason;
    EXPECT_FALSE(archive->openMember(archive->members()[i], {}, reason));
    EXPECT_EQ(reason, reasons[i]);
  }
  // Members that are not read do not stop the others in the same archive.
  EXPECT_EQ(readMember(*archive, 4), bytesOf("PWAD"));
}

// --- damage ---------------------------------------------------------------------------------

TEST(ZipArchive, ABadCrcFailsTheReadThatReachesTheEnd) {
  ZipEntry bad = deflatedEntry("BAD.WAD", pattern(200000));
  // One flipped bit leaves sizes and data right, so the CRC is the one check that can fail.
  bad.crc ^= 1;
  // Eight bytes, so that the first read of four stops before the end. With four bytes it would
  // reach the end and meet the CRC at once.
  ZipEntry badStored = storedEntry("BAD2.WAD", bytesOf("PWAD...."));
  badStored.crc ^= 1;
  const Bytes zip = ZipBuilder().add(bad).add(badStored).bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  for (std::size_t index : {0u, 1u}) {
    std::string reason;
    auto member = archive->openMember(archive->members()[index], {}, reason);
    ASSERT_TRUE(member) << reason;
    // The start reads as it is; the end cannot be trusted.
    Bytes head(4);
    std::size_t got = 0;
    EXPECT_FALSE(member->readAt(0, head, got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(member->problem(), "");
    std::string problem;
    // The same open member is used again, so an earlier read that went well must not keep the
    // failure at the end from being told.
    EXPECT_EQ(readWhole(*member, &problem), Bytes{});
    EXPECT_EQ(problem, "damaged member: its CRC does not match");
  }
}

// Takes the bytes by value, so the original stays whole for the next case and calls can be nested
// to change two bytes. An offset outside the bytes throws.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

TEST(ZipArchive, RefusesADamagedDirectory) {
  const Bytes good = ZipBuilder()
                         .add(storedEntry("A.WAD", bytesOf("PWAD")))
                         .add(storedEntry("B.WAD", bytesOf("IWAD")))
                         .bytes();
  // Without a comment the end record is exactly the last 22 bytes. In it, offset 4 is the disk
  // number, 8 and 10 are the two member counts, 12 starts the directory's size and 19 is the top
  // byte of its offset, where 0x7F points about 2 GiB into the file.
  const std::size_t end = good.size() - 22;
  // Each directory header has 46 bytes and a name of five, so the two take 102. Offset 46 + 5 is
  // the signature of the second, which is why that case blames member 2. Offset 28 is the length
  // of the first name; 200 carries it past the whole directory.
  const std::size_t directory = good.size() - 22 - 2 * (46 + 5);
  Bytes cut = good;
  // One byte less leaves 21 for the end record, too few for it to count as one.
  cut.resize(good.size() - 1);
  // clang-format off
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {bytesOf("PK\x03\x04 and nothing else"), "damaged archive: it has no end record"},
      {cut, "damaged archive: it has no end record"},
      {withByte(withByte(good, end + 8, 3), end + 10, 3), "damaged archive: its central directory holds 2 members, its end record says 3"},
      {withByte(good, end + 12, 200), "damaged archive: its central directory lies outside the file"},
      {withByte(good, end + 19, 0x7F), "damaged archive: its central directory lies outside the file"},
      {withByte(good, directory + 46 + 5, 'X'), "damaged archive: its central directory is broken at member 2"},
      {withByte(good, directory + 28, 200), "damaged archive: its central directory is broken at member 1"},
      {withByte(good, end + 4, 1), "archives split over several files are not read"},
  };
  // clang-format on
  for (const auto& [bytes, expected] : cases) {
    std::string reason;
    EXPECT_FALSE(openArchive(bytes, reason)) << expected;
    EXPECT_EQ(reason, expected);
  }
}

TEST(ZipArchive, RefusesADamagedMember) {
  const Bytes data = pattern(100000);
  // Each deflated case below is a copy of this entry with one change, so each message can be
  // traced to one cause.
  const ZipEntry good = deflatedEntry("A.WAD", data);
  ZipEntry larger = good;
  // States 100001 bytes where the stream gives 100000; the next case states 99999.
  larger.size += 1;
  ZipEntry smaller = good;
  smaller.size -= 1;
  ZipEntry broken = good;
  broken.payload[0] = 0xFF;  // a reserved block type
  ZipEntry cutShort = good;
  cutShort.payload.resize(cutShort.payload.size() / 2);
  ZipEntry storedSizes = storedEntry("S.WAD", bytesOf("PWAD"));
  // Stored data takes as much room as its content, so four bytes that claim a size of five
  // contradict themselves before any data is read.
  storedSizes.size = 5;
  // clang-format off
  const std::vector<std::pair<ZipEntry, std::string>> cases = {
      {larger, "damaged member: it inflates to fewer bytes than its stated size"},
      {smaller, "damaged member: it inflates to more than its stated size"},
      {broken, "damaged member: its deflate data is broken"},
      {cutShort, "damaged member: its deflate data ends early"},
      {storedSizes, "damaged member: a stored member whose two sizes differ"},
  };
  // clang-format on
  for (const auto& [entry, expected] : cases) {
    auto archive = openArchive(ZipBuilder().add(entry).bytes());
    // The directory is sound in these cases, so the archive opens and the damage comes out when
    // the member is opened or read.
    ASSERT_TRUE(archive);
    std::string problem;
    EXPECT_EQ(readMember(*archive, 0, &problem), Bytes{}) << expected;
    EXPECT_EQ(problem, expected);
  }
}

TEST(ZipArchive, ChecksTheLocalHeaderAgainstTheDirectory) {
  // Offsets in the one local header: 0 is the signature, 8 the method, 26 the name's length, 28
  // the extra field's length and 30 the first letter of the name. Header, name and data take 30 +
  // 5 + 4 = 39 bytes, and the directory follows. An extra field of 40 would put the data at 75,
  // behind the directory's start.
  const Bytes good = ZipBuilder().add(storedEntry("A.WAD", bytesOf("PWAD"))).bytes();
  // clang-format off
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {withByte(good, 0, 'X'), "damaged member: its local header is missing"},
      {withByte(good, 30, 'B'), "damaged member: its local header does not match the central directory"},
      {withByte(good, 8, 8), "damaged member: its local header does not match the central directory"},
      {withByte(good, 26, 6), "damaged member: its local header does not match the central directory"},
      {withByte(good, 28, 40), "damaged member: its data runs into the central directory"},
  };
  // clang-format on
  for (const auto& [bytes, expected] : cases) {
    auto archive = openArchive(bytes);
    ASSERT_TRUE(archive);
    std::string problem;
    EXPECT_EQ(readMember(*archive, 0, &problem), Bytes{}) << expected;
    EXPECT_EQ(problem, expected);
  }
}

// Tries every shorter length of the archive and every byte set to 0 and to 0xFF, three inputs for
// each byte. A change may go unnoticed, so the test does not ask for a refusal. It asks that a
// refused archive gives a reason and that a member that reads at all has its full stated size.
TEST(ZipArchive, SurvivesEveryCutAndEveryFlippedByte) {
  const Bytes inner = ZipBuilder().add(deflatedEntry("E1M1.WAD", pattern(3000))).bytes();
  const Bytes good = ZipBuilder()
                         .zip64()
                         .add(deflatedEntry("A.WAD", pattern(2000)))
                         .add(storedEntry("IN.ZIP", inner))
                         .bytes();
  std::vector<Bytes> inputs;
  for (std::size_t size = 0; size < good.size(); ++size)
    inputs.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  for (std::size_t at = 0; at < good.size(); ++at)
    for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xFF}})
      inputs.push_back(withByte(good, at, value));
  for (const Bytes& bytes : inputs) {
    std::string reason;
    auto archive = openArchive(bytes, reason);
    if (!archive) {
      EXPECT_FALSE(reason.empty());
      continue;
    }
    for (std::size_t i = 0; i < archive->members().size(); ++i) {
      std::string problem;
      // Room for 512 bytes, less than either member of the undamaged archive holds once it is
      // inflated, so the damaged input runs through the scratch file too.
      const Bytes read = readMember(*archive, i, &problem, {.memoryBytes = 512, .makeScratch = {}});
      // Empty stands for a failed read or for a member of no bytes, and neither has a size worth
      // comparing.
      if (read.empty()) continue;
      EXPECT_EQ(read.size(), archive->members()[i].size);
    }
  }
}

// --- room -----------------------------------------------------------------------------------

// Bytes that do not deflate: their blocks of the deflate stream end where they will.
constexpr std::size_t kNoise = 100000;
Bytes noise(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : bytes) {
    // The state wraps at 32 bits by unsigned arithmetic and starts from a fixed value, so each run
    // gives the same bytes. The top byte is taken because the low bits of such a generator repeat
    // after short periods.
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// A member of many zeros between some data at the start and a little at the end, as a WAD
// whose directory lies far behind its header.
Bytes zeroBomb(std::size_t zeros) {
  // The parts are 8 bytes of header, 100000 of noise, the zeros and 13 bytes of tail. The zeros
  // therefore start at offset 100008 and the tail at 100008 + zeros.
  Bytes data = {'P', 'W', 'A', 'D', 1, 0, 0, 0};
  const Bytes start = noise(kNoise);
  data.insert(data.end(), start.begin(), start.end());
  data.resize(data.size() + zeros);
  const Bytes tail = bytesOf("THE DIRECTORY");
  data.insert(data.end(), tail.begin(), tail.end());
  return data;
}

TEST(ZipMemberFile, InflatesNoFurtherThanItIsRead) {
  const Bytes data = zeroBomb(32 << 20);
  const Bytes zip = ZipBuilder().add(deflatedEntry("BOMB.WAD", data)).bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  std::string reason;
  auto member = archive->openMember(archive->members()[0], {}, reason);
  ASSERT_TRUE(member) << reason;
  Bytes head(4);
  std::size_t got = 0;
  ASSERT_FALSE(member->readAt(0, head, got));
  EXPECT_EQ(head, bytesOf("PWAD"));
  // Four bytes are asked for, and at most 64 KiB may be inflated for them, out of more than 32
  // MiB.
  EXPECT_LE(member->inflated(), 64u * 1024);
  // Offset 4194304 lies well inside the zeros. The buffer still holds "PWAD", so the read has to
  // write the zeros and not just report success.
  EXPECT_FALSE(member->readAt(4 << 20, head, got));
  EXPECT_EQ(head, Bytes(4, 0));
  EXPECT_LE(member->inflated(), (4u << 20) + 64 * 1024);
}

TEST(ZipMemberFile, LeavesRunsOfZerosOutOfTheScratchFile) {
  const Bytes data = zeroBomb(32 << 20);
  const Bytes zip = ZipBuilder().add(deflatedEntry("BOMB.WAD", data)).bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  std::string reason;
  auto member =
      archive->openMember(archive->members()[0], {.memoryBytes = 4096, .makeScratch = {}}, reason);
  ASSERT_TRUE(member) << reason;
  Bytes tail(13);
  std::size_t got = 0;
  // Deflate cannot be entered in the middle, so reading the last 13 bytes inflates the whole
  // member, which the count below confirms.
  ASSERT_FALSE(member->readAt(data.size() - tail.size(), tail, got)) << member->problem();
  EXPECT_EQ(tail, bytesOf("THE DIRECTORY"));
  EXPECT_EQ(member->inflated(), data.size());
  // The limit is 108200 bytes for a member of more than 33 million. The start takes 100008 of
  // them; the tail and any zeros written along with data have to fit in the remaining 8192.
  EXPECT_LE(member->scratchBytesWritten(), 8 + kNoise + 2 * 4096);
  Bytes middle(8);
  // This part of the run was left out of the scratch file and must still read as zeros, after the
  // reader has already been at the end.
  ASSERT_FALSE(member->readAt(16 << 20, middle, got));
  EXPECT_EQ(middle, Bytes(8, 0));
  Bytes head(8);
  ASSERT_FALSE(member->readAt(0, head, got));
  EXPECT_EQ(head, (Bytes{'P', 'W', 'A', 'D', 1, 0, 0, 0}));
}

// A scratch file that cannot be written.
class FullScratch final : public common::OpenFile {
 public:
  // Length and reads succeed with nothing in them, so the faults this file can give come from
  // writing and from setting its length.
  std::optional<common::Fault> length(std::uint64_t& bytes) override {
    bytes = 0;
    return std::nullopt;
  }
  std::optional<common::Fault> readAt(std::uint64_t, std::span<std::uint8_t>,
                                      std::size_t& got) override {
    got = 0;
    return std::nullopt;
  }
  std::optional<common::Fault> writeAt(std::uint64_t, std::span<const std::uint8_t>) override {
    return common::Fault::DiskFull;
  }
  std::optional<common::Fault> setLength(std::uint64_t) override { return common::Fault::DiskFull; }
  common::FileIdentity identity() const override { return {}; }
};

TEST(ZipMemberFile, TellsWhenTheScratchFileFails) {
  const Bytes zip = ZipBuilder().add(deflatedEntry("A.WAD", pattern(100000))).bytes();
  auto archive = openArchive(zip);
  ASSERT_TRUE(archive);
  for (const bool made : {false, true}) {
    archive::MemberRoom room;
    // A hundredth of the member's size, so the scratch file is needed well before the end.
    room.memoryBytes = 1000;
    // A maker that fails returns null and fills in the reason, which reaches the caller unchanged.
    // One that succeeds here hands over a file whose first write fails, and then the reader's own
    // message is expected.
    room.makeScratch = [made](std::string& reason) -> std::unique_ptr<common::OpenFile> {
      if (made) return std::make_unique<FullScratch>();
      reason = "no temporary file in /nowhere";
      return nullptr;
    };
    std::string problem;
    EXPECT_EQ(readMember(*archive, 0, &problem, room), Bytes{});
    EXPECT_EQ(problem,
              made ? "the temporary file could not be written" : "no temporary file in /nowhere");
  }
}

// --- threads --------------------------------------------------------------------------------

TEST(ZipArchive, MembersAreReadOnSeveralThreadsAtOnce) {
  ZipBuilder builder;
  for (int i = 0; i < 16; ++i) {
    std::string name = "M";  // appended: g++ 12 warns falsely about a literal put in front
    name += std::to_string(i);
    name += ".WAD";
    // Each member has a length of its own, so a thread that got the data of another member would
    // fail the comparison.
    builder.add(deflatedEntry(name, pattern(50000 + 1000 * i)));
  }
  auto archive = openArchive(builder.bytes());
  ASSERT_TRUE(archive);
  std::string reason;
  // One member shared by every thread, and one member of its own for each.
  std::shared_ptr<ZipMemberFile> shared =
      archive->openMember(archive->members()[0], {.memoryBytes = 8192, .makeScratch = {}}, reason);
  ASSERT_TRUE(shared) << reason;
  // Threads count their failures here and the main thread checks the sum once. It is atomic
  // because several may add at the same moment.
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The number t is copied because the loop changes it while the threads run. The rest is taken
    // by reference and must outlive them.
    threads.emplace_back([&, t] {
      // Thread t reads members t and t + 8, so the eight threads cover all sixteen once through
      // the same archive.
      for (int i = t; i < 16; i += 8)
        if (readMember(*archive, static_cast<std::size_t>(i)) != pattern(50000 + 1000 * i)) ++wrong;
      Bytes part(100);
      std::size_t got = 0;
      // Offsets from 40000 for thread 0 down to 5000 for thread 7. The shared member is asked for
      // places before and behind those already reached, in whatever order the threads run, and
      // with 8192 bytes of memory it works from its scratch file as well.
      const std::uint64_t at = 40000 - 5000 * static_cast<std::uint64_t>(t);
      if (shared->readAt(at, part, got) || got != part.size() ||
          !std::equal(part.begin(), part.end(),
                      pattern(50000).begin() + static_cast<std::ptrdiff_t>(at)))
        ++wrong;
    });
  }
  // Joined before the count is read and before the archive and the shared member go away.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
