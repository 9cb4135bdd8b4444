/*
 * Supplies a file system in which every open fails with PathNotFound and a null file, whatever the
 * name or access.
 */
#include "common/file_system.h"

namespace common {

namespace {
class DiskFileSystem final : public FileSystem {
 public:
  std::unique_ptr<OpenFile> open(std::string_view, Access, Fault& fault) override {
    fault = Fault::PathNotFound;
    return nullptr;
  }
};
}  // namespace

std::unique_ptr<FileSystem> makeDiskFileSystem() { return std::make_unique<DiskFileSystem>(); }

}  // namespace common
