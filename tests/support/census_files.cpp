/*
 * Gives tests real files to work on. ScratchFolder makes its folder when constructed and deletes
 * it when destroyed, so paths from at() and write() are good only while the object lives.
 * zipArchive builds its archive in memory; the bytes reach the disk when a test passes them to
 * write().
 */
#include "tests/support/census_files.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>

#include "tests/support/zip_builder.h"

namespace testsupport {

ScratchFolder::ScratchFolder() {
  std::random_device random;
  // Two random numbers in the name keep test processes that run at the same time out of each
  // other's folders.
  path_ = std::filesystem::temp_directory_path() /
          ("census-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing; an exception leaving the
  // destructor would end the program.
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
  ZipBuilder builder;
  for (const ZipMember& member : members) {
    ZipEntry entry = deflatedEntry(member.name, member.bytes);
    if (utf8Names) entry.flags |= 0x0800;
    builder.add(std::move(entry));
  }
  return builder.bytes();
}

}  // namespace testsupport
