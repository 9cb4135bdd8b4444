// The census's side of Windows besides its files (disk_file_system.cpp opens those): libraries
// loaded when first needed, and whether the standard streams are consoles.

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

class LoadedLibrary final : public SharedLibrary {
 public:
  explicit LoadedLibrary(HMODULE module) : module_(module) {}
  void* symbol(const char* name) override {
    const FARPROC address = GetProcAddress(module_, name);
    void* result = nullptr;
    static_assert(sizeof result == sizeof address);
    std::memcpy(&result, &address, sizeof result);
    return result;
  }

 private:
  HMODULE module_;
};

}  // namespace

std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason) {
  const HMODULE module = LoadLibraryA(name.c_str());
  if (module == nullptr) {
    reason = name + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::make_unique<LoadedLibrary>(module);
}

// libarchive reads names as wide text on Windows; the thread's locale plays no part.
Utf8ThreadText::Utf8ThreadText() = default;
Utf8ThreadText::~Utf8ThreadText() = default;

// On Windows an interrupt ends the program as it stands; the progress line is not erased.
void eraseErrorLineWhenInterrupted() {}

bool standardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::size_t standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace platform
