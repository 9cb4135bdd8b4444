#pragma once
// A file system in memory with the same name rules as the disk, and faults that tests
// can inject: a refused open, a short write, read-only files, directories, locks.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files/file_system.h"

namespace common {

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Paths use "/" and have no leading "/"; folders are created as needed. The root
  // folder always exists.
  void addFile(const std::string& path, std::vector<std::uint8_t> bytes);
  void addFile(const std::string& path, std::string_view bytes);
  void addFolder(const std::string& path);
  bool exists(const std::string& path) const;  // a file or a folder, exact names
  std::vector<std::string> filePaths() const;  // every file, in name order
  std::vector<std::uint8_t> contents(const std::string& path) const;
  std::string text(const std::string& path) const;  // contents as a string

  void setReadOnly(const std::string& path);
  void setLocked(const std::string& path);
  void setFolderFull(const std::string& path);  // no room for another entry
  void setDrives(DriveMap drives);              // none until they are set
  // Relative names start here; the root until it is set.
  void setCurrentFolder(const std::string& path);
  // Sets a file's length as ftruncate does: cut, or grown with 0 bytes that take no
  // memory, so positions past 4 GiB can be tested.
  void resizeFile(const std::string& path, std::uint64_t length);
  // The nth open from now (1 = the next) fails with the fault.
  void failOpen(int nth, Fault fault);
  // Writes stop after this many more bytes; the write that crosses it is cut short.
  void limitWrites(std::uint64_t bytes);

  std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace common
