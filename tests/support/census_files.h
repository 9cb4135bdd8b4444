#pragma once
// Files on disk for census tests: a scratch folder removed at the end, and zip archives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path()/relative as a string.
  std::string at(const std::string& relative) const;
  // Writes a file (folders made as needed); returns its path.
  std::string write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
  std::string write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

struct ZipMember {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// A zip archive of the members in order, deflated. The names go in as their bytes; with
// utf8Names the archive says of every name that it is UTF-8 (bit 11 of the flags).
std::vector<std::uint8_t> zipArchive(const std::vector<ZipMember>& members, bool utf8Names = false);

}  // namespace testsupport
