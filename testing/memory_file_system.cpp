// A file system in memory behind the same name rules as the disk (dos_names). The files
// are kept in blocks, and a block that was never written reads as 0 bytes and takes no
// memory, so a file can be several GiB long in a test.

#include "testing/memory_file_system.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/files/dos_names.h"

namespace common {

namespace {

// Offset 5000 lies in block 1 at position 904.
constexpr std::uint64_t kBlock = 4096;
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(LLONG_MAX);
constexpr std::uint64_t kDevice = 0x4D454D;  // one device for every file in memory

// The contents of one file, shared by its folder entry and every handle open on it. Each stored
// block is kBlock bytes long, and its bytes past length are 0, so a file that grows shows zeros
// and not old data.
struct FileData {
  std::uint64_t inode = 0;
  std::uint64_t length = 0;
  std::map<std::uint64_t, std::vector<std::uint8_t>> blocks;  // by block number
  bool readOnly = false;
  bool locked = false;

  std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // At or past the end nothing is read and out is left untouched.
    if (offset >= length) return 0;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), length - offset));
    // Zeros go in first, so the loop can skip blocks that were never stored.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), std::uint8_t{0});
    std::size_t done = 0;
    // Each pass stops at a block's edge. With length 5000, reading 2000 bytes at 4000 gives a
    // count of 1000: 96 bytes from block 0, then 904 from block 1.
    while (done < count) {
      const std::uint64_t at = offset + done;
      const std::uint64_t within = at % kBlock;
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kBlock - within));
      auto block = blocks.find(at / kBlock);
      if (block != blocks.end())
        std::copy_n(block->second.begin() + static_cast<std::ptrdiff_t>(within), piece,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
      done += piece;
    }
    return count;
  }

  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // An empty write must not lengthen the file, which the max at the end would do for an offset
    // past the end.
    if (bytes.empty()) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::uint64_t at = offset + done;
      const std::uint64_t within = at % kBlock;
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - done, kBlock - within));
      auto& block = blocks[at / kBlock];
      // Fills a new block with zeros and leaves an existing one as it is. Ten bytes written at
      // 4090 put 6 in block 0 and 4 in block 1.
      block.resize(kBlock);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), piece,
                  block.begin() + static_cast<std::ptrdiff_t>(within));
      done += piece;
    }
    length = std::max(length, offset + bytes.size());
  }

  void resize(std::uint64_t newLength) {
    if (newLength < length) {
      // Rounds up to the first block wholly past the new end. Cutting to 5000 erases from block 2
      // on and keeps block 1, whose bytes from 904 are zeroed below, so growing the file again
      // cannot bring them back.
      blocks.erase(blocks.lower_bound((newLength + kBlock - 1) / kBlock), blocks.end());
      auto last = blocks.find(newLength / kBlock);
      if (last != blocks.end())
        std::fill(last->second.begin() + static_cast<std::ptrdiff_t>(newLength % kBlock),
                  last->second.end(), std::uint8_t{0});
    }
    length = newLength;
  }
};

// A file or a folder in the tree. A folder owns its entries; parent is a plain pointer back, null
// for the root.
struct Node {
  Node* parent = nullptr;
  std::shared_ptr<FileData> file;  // null for a folder
  std::map<std::string, std::unique_ptr<Node>> entries;
  // Looked at only when open would create a file; addFile and addFolder pass it by.
  bool full = false;

  bool isFolder() const { return file == nullptr; }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : entries) all.push_back(entry.first);
    return all;
  }
};

// Empty parts are dropped, so a//b/ gives a and b, and an empty path gives no parts and so means
// the root.
std::vector<std::string> pathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// Everything the file system knows, kept alive by its open files as well. current points into the
// tree, so a State must not be copied or moved.
struct MemoryFileSystem::State {
  Node root;
  Node* current = &root;
  // Only counts up, so no two files share an identity.
  std::uint64_t nextInode = 1;
  std::vector<std::pair<int, Fault>> failures;  // opens still to go, and the fault
  // Bytes that may still be written through open files, all of them together; no value means no
  // limit.
  std::optional<std::uint64_t> writeBudget;
  DriveMap drives;

  // The node at an exact path, or null; with `make`, missing folders are created.
  Node* find(const std::string& path, bool make) {
    Node* node = &root;
    for (const std::string& part : pathParts(path)) {
      // Tested before each step down: a file in the middle of the path gives null, while one at
      // its end is returned.
      if (!node->isFolder()) return nullptr;
      auto found = node->entries.find(part);
      if (found == node->entries.end()) {
        if (!make) return nullptr;
        // A new folder is empty, so all later parts are missing too. A file in the way is
        // therefore met before anything has been created.
        auto folder = std::make_unique<Node>();
        folder->parent = node;
        found = node->entries.emplace(part, std::move(folder)).first;
      }
      node = found->second.get();
    }
    return node;
  }

  // For calls that need an existing file: a missing path or a folder throws, so a mistyped name in
  // a test shows up at once.
  FileData& fileAt(const std::string& path) {
    Node* node = find(path, false);
    if (node == nullptr || node->isFolder())
      throw std::invalid_argument("no file in memory at " + path);
    return *node->file;
  }

  const FileData* fileIfAny(const std::string& path) const {
    // Dropping const changes nothing here, because find without make only looks.
    Node* node = const_cast<State*>(this)->find(path, false);
    return node != nullptr && !node->isFolder() ? node->file.get() : nullptr;
  }
};

namespace {

// A handle on one file. It shares the FileData, so it sees what other handles and resizeFile do to
// the file. The read-only and locked flags are checked by open alone, so setting them later does
// not affect it.
class MemoryOpenFile final : public OpenFile {
 public:
  using Budget = std::optional<std::uint64_t>;
  MemoryOpenFile(std::shared_ptr<void> owner, Budget& budget, std::shared_ptr<FileData> file,
                 Access access)
      : owner_(std::move(owner)), budget_(budget), file_(std::move(file)), access_(access) {}

  std::optional<Fault> length(std::uint64_t& bytes) override {
    bytes = file_->length;
    return std::nullopt;
  }

  std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::size_t& got) override {
    got = file_->read(offset, out);
    return std::nullopt;
  }

  std::optional<Fault> writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // A handle opened for Append is refused here too; it writes through append only.
    if (access_ != Access::ReadWrite) return Fault::PathFileAccess;
    if (bytes.empty()) return std::nullopt;
    // The offset is tested first so that the subtraction cannot wrap.
    if (offset >= kMaxOffset || bytes.size() > kMaxOffset - offset) return Fault::DiskFull;
    std::span<const std::uint8_t> fits = bytes;
    if (budget_) {
      // With 10 bytes of budget left, a write of 16 stores the first 10, leaves a budget of 0 and
      // returns DiskFull.
      fits = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), *budget_)));
      *budget_ -= fits.size();
    }
    file_->write(offset, fits);
    if (fits.size() < bytes.size()) return Fault::DiskFull;
    return std::nullopt;
  }

  std::optional<Fault> setLength(std::uint64_t bytes) override {
    if (access_ == Access::ReadOnly) return Fault::PathFileAccess;
    // Lengths do not count against the write budget, as growing stores no blocks.
    file_->resize(bytes);
    return std::nullopt;
  }

  // At the file's end as it is now; a write budget cuts it short as a full disk does.
  std::optional<Fault> append(std::span<const std::uint8_t> bytes, std::size_t& done) override {
    done = 0;
    if (access_ != Access::Append) return Fault::PathFileAccess;
    if (bytes.empty()) return std::nullopt;
    // Read at every call, so two handles appending to one file write after each other and not over
    // each other.
    const std::uint64_t end = file_->length;
    if (bytes.size() > kMaxOffset - end) return Fault::DiskFull;
    std::span<const std::uint8_t> fits = bytes;
    if (budget_) {
      fits = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), *budget_)));
      *budget_ -= fits.size();
    }
    file_->write(end, fits);
    // Tells the caller how much was stored even when the disk is full: 5 bytes against a budget of
    // 3 give 3 and DiskFull.
    done = fits.size();
    return fits.size() < bytes.size() ? std::optional<Fault>(Fault::DiskFull) : std::nullopt;
  }

  FileIdentity identity() const override { return {kDevice, file_->inode}; }

 private:
  std::shared_ptr<void> owner_;  // keeps the budget alive
  Budget& budget_;
  std::shared_ptr<FileData> file_;
  Access access_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

// Puts a file straight into the tree, without the DOS name rules, injected faults or write budget
// that open and its handles apply.
void MemoryFileSystem::addFile(const std::string& path, std::vector<std::uint8_t> bytes) {
  const std::vector<std::string> parts = pathParts(path);
  if (parts.empty()) throw std::invalid_argument("a file needs a name");
  std::string folderPath;
  // For a/b/c.txt this builds a/b/, the folders to find or create.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) folderPath += parts[i] + "/";
  Node* folder = state_->find(folderPath, true);
  if (folder == nullptr) throw std::invalid_argument("a file stands in the way of " + path);
  // A new name gets a null slot here, which is filled below.
  auto& slot = folder->entries[parts.back()];
  if (slot && slot->isFolder()) throw std::invalid_argument("a folder is at " + path);
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->parent = folder;
    slot->file = std::make_shared<FileData>();
    slot->file->inode = state_->nextInode++;
  }
  // An existing file is refilled in place: it keeps its inode and flags, and handles already open
  // on it see the new bytes.
  slot->file->blocks.clear();
  slot->file->length = 0;
  slot->file->write(0, bytes);
}

void MemoryFileSystem::addFile(const std::string& path, std::string_view bytes) {
  addFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void MemoryFileSystem::addFolder(const std::string& path) {
  Node* node = state_->find(path, true);
  // find gives null for a file midway but the file itself when it comes last, so both are tested.
  if (node == nullptr || !node->isFolder())
    throw std::invalid_argument("a file stands in the way of " + path);
}

bool MemoryFileSystem::exists(const std::string& path) const {
  return state_->find(path, false) != nullptr;
}

namespace {
// Goes depth first with names sorted within each folder, so a/z comes before a.txt. Empty folders
// leave no trace.
void collectFiles(const Node& folder, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& [name, node] : folder.entries) {
    if (node->isFolder()) {
      collectFiles(*node, prefix + name + "/", out);
    } else {
      out.push_back(prefix + name);
    }
  }
}
}  // namespace

std::vector<std::string> MemoryFileSystem::filePaths() const {
  std::vector<std::string> paths;
  collectFiles(state_->root, "", paths);
  return paths;
}

std::vector<std::uint8_t> MemoryFileSystem::contents(const std::string& path) const {
  const FileData* file = state_->fileIfAny(path);
  // A missing file, a folder and an empty file all give no bytes; exists tells a missing path from
  // the others.
  if (file == nullptr) return {};
  // Takes memory for the full length, unwritten blocks included, which matters for files of
  // several GiB.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->length));
  file->read(0, bytes);
  return bytes;
}

std::string MemoryFileSystem::text(const std::string& path) const {
  const std::vector<std::uint8_t> bytes = contents(path);
  return std::string(bytes.begin(), bytes.end());
}

void MemoryFileSystem::setReadOnly(const std::string& path) {
  state_->fileAt(path).readOnly = true;
}

void MemoryFileSystem::setLocked(const std::string& path) { state_->fileAt(path).locked = true; }

void MemoryFileSystem::setFolderFull(const std::string& path) {
  Node* node = state_->find(path, false);
  if (node == nullptr || !node->isFolder())
    throw std::invalid_argument("no folder in memory at " + path);
  node->full = true;
}

void MemoryFileSystem::setDrives(DriveMap drives) { state_->drives = std::move(drives); }

void MemoryFileSystem::setCurrentFolder(const std::string& path) {
  Node* node = state_->find(path, false);
  if (node == nullptr || !node->isFolder())
    throw std::invalid_argument("no folder in memory at " + path);
  // The pointer stays good because nothing removes a node from the tree.
  state_->current = node;
}

void MemoryFileSystem::resizeFile(const std::string& path, std::uint64_t length) {
  state_->fileAt(path).resize(length);
}

void MemoryFileSystem::failOpen(int nth, Fault fault) {
  // A count below 1 is ignored. Several failures can be pending at once, each with its own count.
  if (nth >= 1) state_->failures.emplace_back(nth, fault);
}

// Replaces what was left of an earlier limit and also applies to files already open, which refer
// to this same value.
void MemoryFileSystem::limitWrites(std::uint64_t bytes) { state_->writeBudget = bytes; }

// Checks injected failures first, then resolves the name folder by folder, then finds or creates
// the file. A refusal returns null and sets fault.
std::unique_ptr<OpenFile> MemoryFileSystem::open(std::string_view name, Access access,
                                                 Fault& fault) {
  State& state = *state_;
  std::optional<Fault> injected;
  // Every pending count goes down at every open, even after one has come due. With failures set
  // for opens 1 and 2, the first open reports one and brings the other to 1 for the next. If two
  // come due together, the one added first is reported and both are dropped.
  for (auto& pending : state.failures)
    if (--pending.first == 0 && !injected) injected = pending.second;
  std::erase_if(state.failures, [](const auto& pending) { return pending.first <= 0; });
  if (injected) {
    fault = *injected;
    return nullptr;
  }

  DosName split;
  if (auto refused = machineName(name, state.drives, split)) {
    fault = *refused;
    return nullptr;
  }
  Node* folder = split.fromRoot ? &state.root : state.current;
  for (const std::string& typed : split.folders) {
    if (typed == ".") continue;
    if (typed == "..") {
      // At the root, .. stays at the root.
      if (folder->parent != nullptr) folder = folder->parent;
      continue;
    }
    const std::vector<std::string> names = folder->names();
    // Gives the entry's name as stored, which may differ from what was typed, so the lookups use
    // it and not typed.
    const auto actual = matchEntry(typed, names);
    if (!actual || !folder->entries.at(*actual)->isFolder()) {
      fault = Fault::PathNotFound;
      return nullptr;
    }
    folder = folder->entries.at(*actual).get();
  }
  if (split.leaf.empty() || split.leaf == "." || split.leaf == "..") {
    fault = Fault::PathFileAccess;  // the name is a folder's
    return nullptr;
  }

  const std::vector<std::string> names = folder->names();
  std::shared_ptr<FileData> file;
  if (const auto actual = matchEntry(split.leaf, names)) {
    const Node& node = *folder->entries.at(*actual);
    // Comes before the lock test: a file both read-only and locked gives PathFileAccess when
    // opened for writing, but PermissionDenied when opened for reading.
    if (node.isFolder() || (node.file->readOnly && access != Access::ReadOnly)) {
      fault = Fault::PathFileAccess;
      return nullptr;
    }
    if (node.file->locked) {
      fault = Fault::PermissionDenied;
      return nullptr;
    }
    file = node.file;
  } else if (access == Access::ReadOnly) {
    // Reading a missing file is not refused here, and nothing is added to the tree.
    return makeMissingFile();
  } else {
    // Only a new name needs room; files already in a full folder still open.
    if (folder->full) {
      fault = Fault::TooManyFiles;
      return nullptr;
    }
    auto node = std::make_unique<Node>();
    node->parent = folder;
    node->file = std::make_shared<FileData>();
    node->file->inode = state.nextInode++;
    // Taken before the node is moved into the folder. The file exists from here on, even if
    // nothing is ever written to it.
    file = node->file;
    folder->entries.emplace(split.leaf, std::move(node));
  }
  // Passing state_ keeps the budget the handle refers to alive, even if the file system is
  // destroyed first.
  return std::make_unique<MemoryOpenFile>(state_, state.writeBudget, std::move(file), access);
}

}  // namespace common
