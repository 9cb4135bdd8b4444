#pragma once
// A small zip writer for tests: members stored or deflated (with zlib), or given byte for byte
// with any method, flags, CRC and sizes; a stub before the archive; every record in its ZIP64
// form on request.
//
//   using namespace testsupport;
//   Bytes zip = ZipBuilder()
//                   .add(deflatedEntry("maps/E1M1.wad", wad))
//                   .add(storedEntry("README.TXT", text))
//                   .bytes();
//   auto file = bytesFile(zip);  // a common::OpenFile over the bytes

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/file_system.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

struct ZipEntry {
  std::string name;        // the name's bytes as stored
  Bytes payload;           // the bytes after the local header, compressed or not
  std::uint64_t size = 0;  // the uncompressed size the records state
  std::uint32_t crc = 0;   // the CRC the records state
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  Bytes extra = {};  // extra fields, in both headers behind the ZIP64 field
};

Bytes bytesOf(std::string_view text);
std::uint32_t crcOf(const Bytes& data);
// The raw deflate stream of the bytes (no zlib header).
Bytes deflateRaw(const Bytes& data);

ZipEntry storedEntry(std::string name, const Bytes& data);
ZipEntry deflatedEntry(std::string name, const Bytes& data);

class ZipBuilder {
 public:
  ZipBuilder& add(ZipEntry entry);
  // Bytes before the archive. Offsets are counted from the archive's own start, as when a
  // program is put before an archive, unless `offsetsMoved` (as a writer that knows does).
  ZipBuilder& stub(Bytes bytes, bool offsetsMoved = false);
  // Every size and offset in a ZIP64 field, with a ZIP64 end record and its locator.
  ZipBuilder& zip64();
  ZipBuilder& comment(std::string text);
  Bytes bytes() const;

 private:
  std::vector<ZipEntry> entries_;
  Bytes stub_;
  bool offsetsMoved_ = false;
  bool zip64_ = false;
  std::string comment_;
};

// A read-only file over the bytes, safe to read from several threads.
std::shared_ptr<common::OpenFile> bytesFile(Bytes bytes);

}  // namespace testsupport
