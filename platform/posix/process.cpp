// The census's side of the machine besides its files (disk_file_system.cpp opens those):
// libraries loaded when first needed, whether the standard streams are terminals, the
// progress line, standard input as bytes, the processors the process may use, and
// interruptions noted rather than ending the program.

#include <dlfcn.h>
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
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

// The status to end with once an interruption was noted; written only by the handler.
volatile std::sig_atomic_t interruption = 0;

void noteInterruption(int signal) {
  if (interruption == 0) interruption = 128 + signal;
}

}  // namespace

void watchInterruptions() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    // A read or write under way goes on: what was written stays whole.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

int interruptionStatus() { return interruption; }

std::size_t readStandardInput(std::span<std::uint8_t> buffer, bool& failed) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) break;
  }
  failed = true;
  return 0;
}

std::size_t usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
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
