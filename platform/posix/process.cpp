// The census's side of the machine besides its files (disk_file_system.cpp opens those):
// libraries loaded when first needed, UTF-8 text for one thread, whether the standard
// streams are terminals, the progress line, and its erasing at an interrupt.

#include <dlfcn.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

class LoadedLibrary final : public SharedLibrary {
 public:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) override { return ::dlsym(handle_, name); }

 private:
  void* handle_;
};

void eraseLineAndEnd(int signal) {
  static constexpr char kErase[] = "\r\x1b[K";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void eraseErrorLineWhenInterrupted() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = eraseLineAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason) {
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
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
  previous_ = ::uselocale(utf8);
}

Utf8ThreadText::~Utf8ThreadText() {
  if (utf8_ == nullptr) return;
  ::uselocale(static_cast<locale_t>(previous_));
  ::freelocale(static_cast<locale_t>(utf8_));
}

// A terminal here takes the bytes as they are, and shows UTF-8 when its locale is UTF-8.
CensusStandardStreams::CensusStandardStreams() = default;
CensusStandardStreams::~CensusStandardStreams() = default;

void showErrorLine(std::string_view line) {
  std::string text = "\r";
  text += line;
  text += "\x1b[K";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::size_t standardErrorColumns() {
  struct winsize size {};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace platform
