// The census's side of Windows besides its files (disk_file_system.cpp opens those): libraries
// loaded when first needed, the standard streams as the census writes them, whether they are
// consoles, the progress line drawn with the console's own calls, standard input as bytes,
// the processors the process may use, and interruptions noted rather than ending it.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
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

bool isConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

// The code page the console showed output in before the census set UTF-8; 0 while untouched.
std::atomic<UINT> handBackCodePage{0};
// Once watchInterruptions was called: Ctrl+C and Ctrl+Break are noted, and the status to end
// with is kept, for the census to end where its output is whole.
std::atomic<bool> watching{false};
std::atomic<int> interruption{0};
// The console's calls for the line of standard error, one at a time.
std::mutex errorLine;

void handBackCodePageNow() {
  if (const UINT page = handBackCodePage.exchange(0); page != 0) SetConsoleOutputCP(page);
}

// The row of the cursor blank from the cursor to its end; the cursor stays.
void blankToRowEnd(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info) || info.dwCursorPosition.X >= info.dwSize.X)
    return;
  DWORD done = 0;
  FillConsoleOutputCharacterW(console, L' ',
                              static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X),
                              info.dwCursorPosition, &done);
}

// The cursor to the start of its row; false without a console.
bool toRowStart(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  return SetConsoleCursorPosition(console, COORD{0, info.dwCursorPosition.Y}) != 0;
}

// Ctrl+C and Ctrl+Break, once watched, are only noted: the census ends itself after a whole
// row and hands the console back as it found it. Otherwise, and when the window is closed,
// the system ends the program (the next handler does that), the console first left as the
// census found it.
BOOL WINAPI onControl(DWORD event) {
  if (watching && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
    int none = 0;
    interruption.compare_exchange_strong(none, 130);
    return TRUE;
  }
  handBackCodePageNow();
  return FALSE;
}

void installControlHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(onControl, TRUE); });
}

}  // namespace

std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason) {
  const HMODULE module = LoadLibraryA(name.c_str());
  if (module == nullptr) {
    reason = name + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return std::make_unique<LoadedLibrary>(module);
}

// Rows and problem lines end in LF alone, as on every other system, whatever they are written
// to; a console shows their names in its glyphs rather than as the bytes of its code page.
CensusStandardStreams::CensusStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
  installControlHandler();
  const UINT page = GetConsoleOutputCP();
  if (page != 0 && page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) handBackCodePage = page;
}

void watchInterruptions() {
  watching = true;
  installControlHandler();
}

int interruptionStatus() { return interruption.load(); }

std::size_t readStandardInput(std::span<std::uint8_t> buffer, bool& failed) {
  // Bytes as they are: no CR LF turned into LF, no Ctrl+Z taken for the end.
  static const bool binary = _setmode(_fileno(stdin), _O_BINARY) != -1;
  (void)binary;
  const unsigned int asked =
      static_cast<unsigned int>(std::min<std::size_t>(buffer.size(), 1u << 30));
  const int got = _read(_fileno(stdin), buffer.data(), asked);
  if (got >= 0) return static_cast<std::size_t>(got);
  failed = true;
  return 0;
}

std::size_t usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    std::size_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

CensusStandardStreams::~CensusStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  handBackCodePageNow();
}

// Wine's console, and Windows' before version 10, would show an escape sequence as text. The
// new line is written over the old one before the rest of the row is blanked, so that it never
// flickers.
void showErrorLine(std::string_view line) {
  const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  std::fflush(stderr);
  std::lock_guard lock(errorLine);
  if (!toRowStart(console)) return;  // no console: nothing to draw on
  if (!line.empty()) {
    const int size = static_cast<int>(line.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), size, wide.data(), length);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }
  blankToRowEnd(console);
}

// The NUL device is a character device as a console is, but shows nothing.
bool standardOutputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }
bool standardErrorIsTerminal() { return isConsole(STD_ERROR_HANDLE); }

std::size_t standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace platform
