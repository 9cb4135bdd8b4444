// The machine's own file system behind DOS-like names. A name is walked one component at
// a time from the root or the current directory (or a mapped drive's folder), each
// component matched by dos_names, so "C:\WADS\e1m1.wad" and "c:/wads/E1M1.WAD" reach the
// same file. Plain files named by paths (the census) are the same open files without the
// name rules.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/files/disk_file.h"
#include "common/files/dos_names.h"
#include "common/files/file_system.h"
#include "platform/platform.h"

namespace platform {

using common::Access;
using common::DiskFile;
using common::DosName;
using common::DriveMap;
using common::Fault;
using common::FileSystem;
using common::FolderIndex;
using common::makeMissingFile;
using common::matchEntry;
using common::OpenFile;

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

// Failures while walking the folders of a name.
Fault folderFault(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Fault::PathNotFound;
    case ENAMETOOLONG:
      return Fault::BadFileName;
    case EMFILE:
    case ENFILE:
      return Fault::TooManyFiles;
    default:
      return Fault::PathFileAccess;
  }
}

// Failures while opening a file that exists.
Fault openFault(int error) {
  switch (error) {
    case ENOTDIR:
      return Fault::PathNotFound;
    case ENAMETOOLONG:
      return Fault::BadFileName;
    case EMFILE:
    case ENFILE:
      return Fault::TooManyFiles;
    case EAGAIN:  // a mandatory lock or a lease held by another program
      return Fault::PermissionDenied;
    default:  // EACCES, EPERM, EROFS, ETXTBSY, EISDIR, ELOOP; ENOENT for a dangling link
      return Fault::PathFileAccess;
  }
}

// Failures while creating a missing file.
Fault createFault(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EMLINK:
    case EMFILE:
    case ENFILE:
      return Fault::TooManyFiles;
    case ENOENT:
    case ENOTDIR:
      return Fault::PathNotFound;
    case ENAMETOOLONG:
    case EINVAL:  // a byte the file system cannot hold in a name
    case EILSEQ:
      return Fault::BadFileName;
    default:  // EACCES, EPERM, EROFS
      return Fault::PathFileAccess;
  }
}

// The report is opened for appending: each write goes to the end the file has at that
// moment, so two programs adding to it keep each other's text.
int accessFlags(Access access) {
  switch (access) {
    case Access::ReadWrite:
      return O_RDWR;
    case Access::Append:
      return O_RDWR | O_APPEND;
    default:
      return O_RDONLY;
  }
}

// A folder is opened for reading so that its entries can be listed for a case-insensitive
// match; a folder that may only be searched is still walked through, by exact names.
Descriptor openFolder(int at, const char* name, int& error) {
  int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == EACCES) fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  error = fd < 0 ? errno : 0;
  return Descriptor(fd);
}

std::vector<std::string> folderEntries(int folder) {
  std::vector<std::string> names;
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

// The entries of the folders that names were looked up in without regard to case, so that
// a listing of thousands of names that lack an exact match (a listing made on DOS, all in
// upper case) reads each folder once, not once per name. A folder's entries are read again
// when its modification time or status change time is no longer the one they were read at:
// an entry added, removed or renamed, by this program (a report created) or another.
class FolderCache {
 public:
  std::optional<std::string> match(int folder, const std::string& typed) {
    struct stat status {};
    if (::fstatat(folder, ".", &status, 0) != 0) return matchEntry(typed, folderEntries(folder));
    const Key key{status.st_dev, status.st_ino};
    auto found = folders_.find(key);
    if (found != folders_.end() && sameTime(found->second.modified, status.st_mtim) &&
        sameTime(found->second.changed, status.st_ctim))
      return found->second.index.match(typed);
    // Taken before the entries are read: a change while they are read makes them read again.
    const std::vector<std::string> entries = folderEntries(folder);
    if (found != folders_.end()) folders_.erase(found);
    if (folders_.size() >= kFolders) folders_.clear();
    const auto& cached =
        folders_.emplace(key, Cached{status.st_mtim, status.st_ctim, FolderIndex(entries)})
            .first->second;
    return cached.index.match(typed);
  }

 private:
  // A batch reads names from one folder, or from the few that the listing's headings name.
  static constexpr std::size_t kFolders = 64;
  using Key = std::pair<dev_t, ino_t>;
  struct Cached {
    timespec modified;
    timespec changed;
    FolderIndex index;
  };
  static bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  std::map<Key, Cached> folders_;
};

// The entry of the folder that a typed component names, or nothing when there is none;
// error is set when the folder refuses the look-up itself.
std::optional<std::string> findEntry(FolderCache& cache, int folder, const std::string& typed,
                                     int& error) {
  error = 0;
  struct stat status {};
  if (::fstatat(folder, typed.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return typed;
  if (errno != ENOENT) {
    error = errno;
    return std::nullopt;
  }
  return cache.match(folder, typed);
}

// The probe for an appended file takes a shared lock, as for reading: another program that
// appends to the report beside us (a second censara, probing at the same moment) must not
// see it as held. Any lock for writing that a program keeps still refuses it.
bool lockedByAnother(int fd, Access access) {
  struct flock probe {};
  probe.l_type = access == Access::ReadOnly ? F_RDLCK : F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;  // the whole file
  if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  const int kind = access == Access::ReadWrite ? LOCK_EX : LOCK_SH;
  if (::flock(fd, kind | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

class DiskOpenFile final : public DiskFile {
 public:
  // `opened` is the status taken of the descriptor as it was opened.
  DiskOpenFile(Descriptor fd, const struct stat& opened, Access access = Access::ReadOnly)
      : DiskFile(
            {static_cast<std::uint64_t>(opened.st_dev), static_cast<std::uint64_t>(opened.st_ino)},
            static_cast<std::uint64_t>(opened.st_size)),
        fd_(std::move(fd)),
        appending_(access == Access::Append) {}

 private:
  // Where the file's end is now: the report's length is asked before every output, and a
  // seek to the end costs a fraction of a status of a file just written. Nothing here reads
  // or writes at the file offset.
  std::optional<Fault> lengthNow(std::uint64_t& bytes) override {
    const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    if (end < 0) return Fault::PathFileAccess;
    bytes = static_cast<std::uint64_t>(end);
    return std::nullopt;
  }

  std::optional<Fault> readSome(std::uint64_t offset, std::span<std::uint8_t> out,
                                std::size_t& got) override {
    for (;;) {
      const ssize_t n = ::pread(fd_.get(), out.data(), out.size(), static_cast<off_t>(offset));
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return std::nullopt;
      }
      if (errno != EINTR) return Fault::PathFileAccess;
    }
  }

  std::optional<Fault> writeSome(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                 std::size_t& done) override {
    for (;;) {
      const ssize_t n = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (n >= 0) {
        done = static_cast<std::size_t>(n);
        return std::nullopt;
      }
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return Fault::DiskFull;
      return Fault::PathFileAccess;  // EBADF on a read-only channel, EIO
    }
  }

  // The descriptor was opened with O_APPEND, so the system puts the bytes at the end.
  std::optional<Fault> appendSome(std::span<const std::uint8_t> bytes, std::size_t& done) override {
    if (!appending_) return Fault::PathFileAccess;
    for (;;) {
      const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
      if (n >= 0) {
        done = static_cast<std::size_t>(n);
        return std::nullopt;
      }
      if (errno == EINTR) continue;  // nothing was written
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return Fault::DiskFull;
      return Fault::PathFileAccess;
    }
  }

  std::optional<Fault> cutOrGrow(std::uint64_t bytes) override {
    while (::ftruncate(fd_.get(), static_cast<off_t>(bytes)) != 0) {
      if (errno == EINTR) continue;
      if (errno == EFBIG) return Fault::DiskFull;
      return Fault::PathFileAccess;  // EINVAL or EBADF on a read-only channel, EIO
    }
    return std::nullopt;
  }

  Descriptor fd_;
  bool appending_;
};

// Opens the descriptor of a file found in the folder, whose status (links followed) is given.
// Anything but a plain file (a folder, a FIFO, a device, a socket) is refused before it is
// opened, and again after, in case the entry changed in between; O_NONBLOCK keeps a FIFO
// from holding the open. It stays set: it changes nothing for a plain file.
std::unique_ptr<OpenFile> openExisting(int folder, const std::string& name,
                                       const struct stat& found, Access access, Fault& fault) {
  if (!S_ISREG(found.st_mode)) {
    fault = Fault::PathFileAccess;
    return nullptr;
  }
  Descriptor fd(
      ::openat(folder, name.c_str(), accessFlags(access) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    fault = openFault(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    fault = Fault::PathFileAccess;
    return nullptr;
  }
  if (lockedByAnother(fd.get(), access)) {
    fault = Fault::PermissionDenied;
    return nullptr;
  }
  return std::make_unique<DiskOpenFile>(std::move(fd), status, access);
}

std::unique_ptr<OpenFile> openExisting(int folder, const std::string& name, Access access,
                                       Fault& fault) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
    fault = openFault(errno);
    return nullptr;
  }
  return openExisting(folder, name, status, access, fault);
}

// A missing file opened for reading is empty and is not created; for writing it is created
// empty. O_EXCL: an entry that appeared meanwhile, or a dangling link, is never written
// through.
std::unique_ptr<OpenFile> createMissing(int folder, const std::string& name, Access access,
                                        Fault& fault) {
  if (access == Access::ReadOnly) return makeMissingFile();
  Descriptor fd(::openat(folder, name.c_str(),
                         accessFlags(access) | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    if (errno == EEXIST) return openExisting(folder, name, access, fault);
    fault = createFault(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    fault = Fault::PathFileAccess;
    return nullptr;
  }
  return std::make_unique<DiskOpenFile>(std::move(fd), status, access);
}

// Opens the last component of a name in its folder. The exact name is tried first, links
// followed, which settles the common case with one look-up; only a name with nothing behind
// it is told apart as a dangling link (refused) or a missing entry, which takes the one entry
// that matches it without regard to letter case, or else is missing.
std::unique_ptr<OpenFile> openLeaf(FolderCache& cache, int folder, const std::string& typed,
                                   Access access, Fault& fault) {
  struct stat status {};
  if (::fstatat(folder, typed.c_str(), &status, 0) == 0)
    return openExisting(folder, typed, status, access, fault);
  if (errno != ENOENT) {
    fault = openFault(errno);
    return nullptr;
  }
  if (::fstatat(folder, typed.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    fault = openFault(ENOENT);  // a link to nothing
    return nullptr;
  }
  if (errno != ENOENT) {
    fault = openFault(errno);
    return nullptr;
  }
  if (const auto actual = cache.match(folder, typed))
    return openExisting(folder, *actual, access, fault);
  return createMissing(folder, typed, access, fault);
}

class DiskFileSystem final : public FileSystem {
 public:
  explicit DiskFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

  std::unique_ptr<OpenFile> open(std::string_view name, Access access, Fault& fault) override {
    DosName split;
    if (auto refused = machineName(name, drives_, split)) {
      fault = *refused;
      return nullptr;
    }
    if (split.leaf.empty() && split.folders.empty() && !split.fromRoot) {
      fault = Fault::PathFileAccess;
      return nullptr;
    }
    // A name in the current folder is looked up from it directly: the report is opened for
    // every lump it gets, and opening the folder each time would only add system calls.
    if (split.folders.empty() && !split.fromRoot)
      return openLeaf(cache_, AT_FDCWD, split.leaf, access, fault);

    int error = 0;
    Descriptor folder = openFolder(AT_FDCWD, split.fromRoot ? "/" : ".", error);
    if (!folder.valid()) {
      fault = folderFault(error);
      return nullptr;
    }
    for (const std::string& typed : split.folders) {
      const auto actual = findEntry(cache_, folder.get(), typed, error);
      if (!actual) {
        fault = error != 0 ? folderFault(error) : Fault::PathNotFound;
        return nullptr;
      }
      Descriptor next = openFolder(folder.get(), actual->c_str(), error);
      if (!next.valid()) {
        fault = folderFault(error);
        return nullptr;
      }
      folder = std::move(next);
    }
    if (split.leaf.empty()) {  // the name ends in a separator: it names a folder
      fault = Fault::PathFileAccess;
      return nullptr;
    }
    return openLeaf(cache_, folder.get(), split.leaf, access, fault);
  }

 private:
  DriveMap drives_;
  FolderCache cache_;
};

}  // namespace

std::unique_ptr<FileSystem> makeDiskFileSystem(DriveMap drives) {
  return std::make_unique<DiskFileSystem>(std::move(drives));
}

// Plain files named by the machine's own paths: the same open files as behind DOS-like names,
// without the name rules, the creation of missing files and the lock tests.
std::unique_ptr<OpenFile> openPlainFile(const std::string& path, std::string& reason) {
  const auto refuse = [&](std::string why) {
    reason = std::move(why);
    return nullptr;
  };
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return refuse(std::generic_category().message(errno));
  if (S_ISDIR(status.st_mode)) return refuse("is a folder");
  if (!S_ISREG(status.st_mode)) return refuse("not a plain file");
  // O_NONBLOCK: should the name be swapped for a FIFO meanwhile, the open does not wait.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return refuse(std::generic_category().message(errno));
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return refuse("not a plain file");
  return std::make_unique<DiskOpenFile>(std::move(fd), status);
}

PathKind pathKind(const std::string& path, std::string& reason) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    reason = std::generic_category().message(errno);
    return PathKind::Missing;
  }
  return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool readFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& reason) {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) {
    reason = std::generic_category().message(errno);
    return false;
  }
  const int fd = ::dirfd(folder);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat status {};
    if (type == DT_UNKNOWN && ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    FolderEntry found;
    found.name = name;
    if (type == DT_DIR) {
      found.kind = FolderEntry::Kind::Folder;
    } else if (type == DT_LNK && ::fstatat(fd, entry->d_name, &status, 0) == 0 &&
               S_ISDIR(status.st_mode)) {
      found.kind = FolderEntry::Kind::LinkToFolder;
    }
    entries.push_back(std::move(found));
  }
  const int error = errno;
  ::closedir(folder);
  if (error == 0) return true;
  reason = std::generic_category().message(error);
  return false;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

std::unique_ptr<OpenFile> makeScratchFile(std::string& reason) {
  const char* folder = std::getenv("TMPDIR");
  const std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  Descriptor fd(::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    // No unnamed files on this file system: a unique name, unlinked at once.
    std::string name = base + "/censara-XXXXXX";
    fd = Descriptor(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.valid()) ::unlink(name.c_str());
  }
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    reason = "no temporary file in " + base + ": " + std::generic_category().message(errno);
    return nullptr;
  }
  return std::make_unique<DiskOpenFile>(std::move(fd), status);
}

}  // namespace platform
