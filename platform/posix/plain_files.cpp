/*
 * Opens plain files for reading, makes nameless scratch files for reading and writing, loads
 * shared libraries, switches a thread to UTF-8 text and tells whether the standard streams are
 * terminals. Both ways of getting a file end in one object that owns the descriptor and closes it
 * when destroyed. Failures to open or load give null and a text in the caller's reason; later file
 * errors come back as fault codes.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "common/plain_files.h"

namespace common {

namespace {

std::string errnoText(int error) { return std::generic_category().message(error); }

class PlainFile final : public OpenFile {
 public:
  PlainFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}
  ~PlainFile() override { ::close(fd_); }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  std::optional<Fault> length(std::uint64_t& bytes) override {
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return Fault::PathFileAccess;
    bytes = static_cast<std::uint64_t>(now.st_size);
    return std::nullopt;
  }

  // Loops because pread may return less than asked. The end of the file is no fault: with 10 bytes
  // in the file, 4 asked for at offset 8 give 2, then 0, so got ends at 2.
  std::optional<Fault> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                              std::size_t& got) override {
    got = 0;
    while (got < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got,
                                static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fault::PathFileAccess;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }

  std::optional<Fault> writeAt(std::uint64_t offset,
                               std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // errno means something only when n is negative; a write that takes nothing falls through to
      // the next line and counts as a full disk, which also ends the loop.
      if (n < 0 && errno != ENOSPC && errno != EDQUOT) return Fault::PathFileAccess;
      if (n <= 0) return Fault::DiskFull;
      done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
  }

  FileIdentity identity() const override {
    return {static_cast<std::uint64_t>(status_.st_dev), static_cast<std::uint64_t>(status_.st_ino)};
  }

 private:
  int fd_;
  // Taken at opening and kept for the identity; the size in it can go stale, so length() asks the
  // system again.
  struct stat status_;
};

}  // namespace

std::unique_ptr<OpenFile> openPlainFile(const std::string& path, std::string& reason) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    reason = errnoText(errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = S_ISDIR(status.st_mode) ? "is a folder" : "not a plain file";
    return nullptr;
  }
  // O_NONBLOCK: should the name be swapped for a FIFO meanwhile, the open does not wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = errnoText(errno);
    return nullptr;
  }
  // The name may lead to another file since the first check, so the open descriptor is checked
  // too, and its status replaces the earlier one: the identity is that of the file really opened.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    reason = "not a plain file";
    return nullptr;
  }
  return std::make_unique<PlainFile>(fd, status);
}

std::unique_ptr<OpenFile> makeScratchFile(std::string& reason) {
  const char* folder = std::getenv("TMPDIR");
  std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No unnamed files on this file system: a unique name, unlinked at once.
    std::string name = base + "/censara-XXXXXX";
    // mkostemp writes the chosen name over the X's, so the string must be writable and unlink gets
    // the real name. The data lasts until the descriptor is closed.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    reason = "no temporary file in " + base + ": " + errnoText(errno);
    return nullptr;
  }
  struct stat status {};
  ::fstat(fd, &status);
  return std::make_unique<PlainFile>(fd, status);
}

namespace {

class LoadedLibrary final : public SharedLibrary {
 public:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  // Addresses got from symbol() must not be used after this.
  ~LoadedLibrary() override { ::dlclose(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  void* symbol(const char* name) override { return ::dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason) {
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* text = ::dlerror();
    reason = text != nullptr ? text : name + " cannot be loaded";
    return nullptr;
  }
  return std::make_unique<LoadedLibrary>(handle);
}

Utf8ThreadText::Utf8ThreadText() {
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return;  // no such locale: the names as they come
  utf8_ = utf8;
  // Only the calling thread changes locale, so the object must be destroyed on the thread that
  // made it.
  previous_ = ::uselocale(utf8);
}

Utf8ThreadText::~Utf8ThreadText() {
  // Null means the locale was never switched. Otherwise the previous one goes back first, as a
  // locale in use must not be freed.
  if (utf8_ == nullptr) return;
  ::uselocale(static_cast<locale_t>(previous_));
  ::freelocale(static_cast<locale_t>(utf8_));
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace common
