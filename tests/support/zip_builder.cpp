/*
 * Builds a ZIP archive in memory from entries whose header values are written as given, with no
 * check against the payload. The entry helpers work out size and CRC from plain data, and the
 * builder's setters only store what they get. The work happens in bytes(), which writes local
 * headers and payloads in one pass while collecting the directory in a second buffer, then appends
 * that directory and the end records. Nothing stored changes there, so it can be called again
 * after further additions.
 */
#include "tests/support/zip_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "testing/bytes_file.h"

namespace testsupport {

namespace {

// Writes the low `bytes` bytes of the value, lowest first, and drops the rest: 0x04034b50 in 4
// bytes goes out as 50 4B 03 04.
void put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void append(Bytes& out, std::string_view more) { append(out, bytesOf(more)); }

constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;

}  // namespace

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::uint32_t crcOf(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

Bytes deflateRaw(const Bytes& data) {
  z_stream stream{};
  // Negative window bits make zlib leave out its header and checksum, as a ZIP member needs a bare
  // deflate stream.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2");
  // The bound depends on the initialised stream; with that much room a single deflate call with
  // Z_FINISH can complete.
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

ZipEntry storedEntry(std::string name, const Bytes& data) {
  return {std::move(name), data, data.size(), crcOf(data), 0, 0, {}};
}

ZipEntry deflatedEntry(std::string name, const Bytes& data) {
  // Size and CRC describe the data before compression; only the payload is deflated.
  return {std::move(name), deflateRaw(data), data.size(), crcOf(data), 8, 0, {}};
}

ZipBuilder& ZipBuilder::add(ZipEntry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

ZipBuilder& ZipBuilder::stub(Bytes bytes, bool offsetsMoved) {
  stub_ = std::move(bytes);
  offsetsMoved_ = offsetsMoved;
  return *this;
}

ZipBuilder& ZipBuilder::zip64() {
  zip64_ = true;
  return *this;
}

ZipBuilder& ZipBuilder::comment(std::string text) {
  comment_ = std::move(text);
  return *this;
}

Bytes ZipBuilder::bytes() const {
  // With a 100-byte stub the first entry's offset is 0, or 100 when the offsets are moved.
  const std::uint64_t base = offsetsMoved_ ? stub_.size() : 0;
  Bytes archive;  // without the stub
  Bytes directory;
  for (const ZipEntry& e : entries_) {
    // Taken before the header is appended, so that it points at the header's signature.
    const std::uint64_t offset = base + archive.size();
    // The local header: the ZIP64 field holds both sizes.
    put(archive, 0x04034b50, 4);
    put(archive, zip64_ ? 45 : 20, 2);
    put(archive, e.flags, 2);
    put(archive, e.method, 2);
    put(archive, 0, 4);  // time and date
    put(archive, e.crc, 4);
    put(archive, zip64_ ? kAllOnes : e.payload.size(), 4);
    put(archive, zip64_ ? kAllOnes : e.size, 4);
    put(archive, e.name.size(), 2);
    // 20 is the ZIP64 field: 4 bytes of id and length, then two 8-byte sizes.
    put(archive, (zip64_ ? 20 : 0) + e.extra.size(), 2);
    append(archive, e.name);
    if (zip64_) {
      put(archive, 1, 2);
      put(archive, 16, 2);
      // The uncompressed size comes first here, the reverse of the 32-bit fields above.
      put(archive, e.size, 8);
      put(archive, e.payload.size(), 8);
    }
    append(archive, e.extra);
    append(archive, e.payload);

    put(directory, 0x02014b50, 4);
    put(directory, zip64_ ? 45 : 20, 2);
    put(directory, zip64_ ? 45 : 20, 2);
    put(directory, e.flags, 2);
    put(directory, e.method, 2);
    put(directory, 0, 4);
    put(directory, e.crc, 4);
    put(directory, zip64_ ? kAllOnes : e.payload.size(), 4);
    put(directory, zip64_ ? kAllOnes : e.size, 4);
    put(directory, e.name.size(), 2);
    // 8 more than in the local header, because this ZIP64 field also holds the offset.
    put(directory, (zip64_ ? 28 : 0) + e.extra.size(), 2);
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, zip64_ ? kAllOnes : offset, 4);
    append(directory, e.name);
    if (zip64_) {
      put(directory, 1, 2);
      put(directory, 24, 2);
      put(directory, e.size, 8);
      put(directory, e.payload.size(), 8);
      put(directory, offset, 8);
    }
    append(directory, e.extra);
  }
  const std::uint64_t directoryOffset = base + archive.size();
  append(archive, directory);
  if (zip64_) {
    const std::uint64_t wideAt = base + archive.size();
    put(archive, 0x06064b50, 4);
    // The length of the record after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    put(archive, 44, 8);
    put(archive, 45, 2);
    put(archive, 45, 2);
    put(archive, 0, 4);
    put(archive, 0, 4);
    put(archive, entries_.size(), 8);
    put(archive, entries_.size(), 8);
    put(archive, directory.size(), 8);
    put(archive, directoryOffset, 8);
    put(archive, 0x07064b50, 4);
    put(archive, 0, 4);
    put(archive, wideAt, 8);
    put(archive, 1, 4);
  }
  put(archive, 0x06054b50, 4);
  put(archive, 0, 2);
  put(archive, 0, 2);
  // All ones send a reader to the ZIP64 record, even when the real count would fit.
  put(archive, zip64_ ? 0xFFFF : entries_.size(), 2);
  put(archive, zip64_ ? 0xFFFF : entries_.size(), 2);
  put(archive, zip64_ ? kAllOnes : directory.size(), 4);
  put(archive, zip64_ ? kAllOnes : directoryOffset, 4);
  put(archive, comment_.size(), 2);
  append(archive, comment_);

  // The stub goes in front only now, so archive.size() above never included it.
  Bytes file = stub_;
  append(file, archive);
  return file;
}

std::shared_ptr<common::OpenFile> bytesFile(Bytes bytes) {
  return common::makeBytesFile(std::move(bytes));
}

}  // namespace testsupport
