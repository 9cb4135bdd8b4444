#include "tests/support/census_files.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("census-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::at(const std::string& relative) const {
  return (path_ / relative).string();
}

std::string ScratchFolder::write(const std::string& relative,
                                 const std::vector<std::uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

std::string ScratchFolder::write(const std::string& relative, const std::string& bytes) const {
  return write(relative, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> zipArchive(const std::vector<ZipMember>& members, bool utf8Names) {
  std::vector<std::uint8_t> zip(1024 * 1024 + 64 * 1024 * (members.size() + 1));
  for (const ZipMember& member : members) zip.resize(zip.size() + member.bytes.size() + 1024);
  struct archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_set_bytes_in_last_block(writer, 1);
  std::size_t used = 0;
  if (archive_write_open_memory(writer, zip.data(), zip.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(writer));
  for (const ZipMember& member : members) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, member.bytes.data(), member.bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  zip.resize(used);
  if (utf8Names) {
    // The flags word stands 6 bytes into each local header and 8 into each central one.
    for (std::size_t at = 0; at + 10 <= zip.size(); ++at) {
      if (zip[at] != 'P' || zip[at + 1] != 'K') continue;
      if (zip[at + 2] == 3 && zip[at + 3] == 4) zip[at + 7] |= 0x08;
      if (zip[at + 2] == 1 && zip[at + 3] == 2) zip[at + 9] |= 0x08;
    }
  }
  return zip;
}

}  // namespace testsupport
