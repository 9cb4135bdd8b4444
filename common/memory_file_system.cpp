/*
 * A file system that holds nothing: adding files or setting faults changes no state, queries
 * answer false or empty, and each open fails the same way.
 */
#include "common/memory_file_system.h"

namespace common {

// Defined ahead of the constructor, because `make_shared` needs the complete type.
struct MemoryFileSystem::State {};

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;
void MemoryFileSystem::addFile(const std::string&, std::vector<std::uint8_t>) {}
void MemoryFileSystem::addFile(const std::string&, std::string_view) {}
void MemoryFileSystem::addFolder(const std::string&) {}
bool MemoryFileSystem::exists(const std::string&) const { return false; }
std::vector<std::uint8_t> MemoryFileSystem::contents(const std::string&) const { return {}; }
std::string MemoryFileSystem::text(const std::string&) const { return {}; }
void MemoryFileSystem::setReadOnly(const std::string&) {}
void MemoryFileSystem::setLocked(const std::string&) {}
void MemoryFileSystem::setFolderFull(const std::string&) {}
void MemoryFileSystem::failOpen(int, Fault) {}
void MemoryFileSystem::limitWrites(std::uint64_t) {}
// The null result carries no reason itself; the caller finds it in `fault`, set before the return.
std::unique_ptr<OpenFile> MemoryFileSystem::open(std::string_view, Access, Fault& fault) {
  fault = Fault::PathNotFound;
  return nullptr;
}

}  // namespace common
