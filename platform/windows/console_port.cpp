// The real console under the terminal front end on Windows.
//
// The keyboard is read as console input records (ReadConsoleInputW), not as text and not
// as the escape sequences of virtual terminal input: only the records carry every key the
// line editor needs - Home, End, Insert, Delete, the Ctrl arrows, a lone Escape, Ctrl+C as
// a key - with its modifier state, and they do so alike on the classic console window and
// in Windows Terminal, where the sequences of virtual terminal input differ from host to
// host and line input loses the editing keys altogether.
//
// The frames are the painter's xterm sequences, written as UTF-16 with WriteConsoleW while
// the console's virtual terminal processing is on, so the PC glyphs show whatever code page
// the console has for narrow text.

#include "platform/windows/console_port.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console_keys.h"

namespace platform::windows {
namespace {

using common::TerminalPort;
using common::TerminalSize;

namespace vk = common::console_key;
static_assert(vk::kBack == VK_BACK && vk::kTab == VK_TAB && vk::kReturn == VK_RETURN);
static_assert(vk::kShift == VK_SHIFT && vk::kControl == VK_CONTROL && vk::kMenu == VK_MENU);
static_assert(vk::kPause == VK_PAUSE && vk::kCapital == VK_CAPITAL && vk::kEscape == VK_ESCAPE);
static_assert(vk::kPageUp == VK_PRIOR && vk::kPageDown == VK_NEXT && vk::kEnd == VK_END);
static_assert(vk::kHome == VK_HOME && vk::kLeft == VK_LEFT && vk::kUp == VK_UP);
static_assert(vk::kRight == VK_RIGHT && vk::kDown == VK_DOWN && vk::kInsert == VK_INSERT);
static_assert(vk::kDelete == VK_DELETE && vk::kClear == VK_CLEAR && vk::kNumpad0 == VK_NUMPAD0);
static_assert(vk::kNumpad9 == VK_NUMPAD9 && vk::kLeftWindows == VK_LWIN && vk::kRightWindows == VK_RWIN);
static_assert(vk::kF1 == VK_F1 && vk::kNumLock == VK_NUMLOCK && vk::kScroll == VK_SCROLL);
static_assert(vk::kLeftShift == VK_LSHIFT && vk::kRightMenu == VK_RMENU);
static_assert(vk::kRightAlt == RIGHT_ALT_PRESSED && vk::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(vk::kRightCtrl == RIGHT_CTRL_PRESSED && vk::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(vk::kShiftPressed == SHIFT_PRESSED && vk::kEnhancedKey == ENHANCED_KEY);

// How often a wait without limit looks at the window's size: the classic console reports
// a resize only when it changes the buffer, and a taller window seldom does.
constexpr DWORD kSizeLookMs = 200;

std::wstring wide(std::string_view utf8) {
  std::wstring out;
  if (utf8.empty()) return out;
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return out;
  out.resize(static_cast<std::size_t>(length));
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

void writeAll(HANDLE output, const std::wstring& text) {
  const wchar_t* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = left > 16384 ? 16384 : static_cast<DWORD>(left);
    if (!::WriteConsoleW(output, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

// What hands the console back, shared with the control handler, which runs on a thread
// of its own, and with the exit and crash paths. Only one console is taken at a time.
struct HandBack {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE wake = nullptr;  // set when the control handler has news for a waiting read
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
  std::wstring lastBytes;  // what puts the cursor below the last screen
  std::atomic<bool> active{false};
  std::atomic<bool> interrupted{false};
  CRITICAL_SECTION lock;  // a frame and the hand-back never interleave
  HandBack() { ::InitializeCriticalSection(&lock); }
};
HandBack handBack;

struct Locked {
  Locked() { ::EnterCriticalSection(&handBack.lock); }
  ~Locked() { ::LeaveCriticalSection(&handBack.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Puts the console as it was found; later calls do nothing.
void handBackNow() {
  Locked locked;
  if (!handBack.active.exchange(false)) return;
  writeAll(handBack.output, handBack.lastBytes);
  ::SetConsoleMode(handBack.output, handBack.outputMode);
  ::SetConsoleMode(handBack.input, handBack.inputMode);
  ::SetConsoleCP(handBack.inputCodePage);
  ::SetConsoleOutputCP(handBack.outputCodePage);
  ::SetConsoleCursorInfo(handBack.output, &handBack.cursor);
}

// Ctrl+C reaches the handler only when it is sent to the process from outside, since the
// keyboard's Ctrl+C is read as a key: a break, as the key is. Ctrl+Break, closing the
// window, logging off and shutting down end the program; the console is handed back
// before the system's own handler ends it.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      handBack.interrupted = true;
      ::SetEvent(handBack.wake);
      return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      handBackNow();
      return FALSE;
    default:
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  handBackNow();
  return EXCEPTION_CONTINUE_SEARCH;
}

void onAbort(int) { handBackNow(); }
void handBackAtExit() { handBackNow(); }

class ConsolePort final : public TerminalPort {
 public:
  static std::unique_ptr<ConsolePort> open() {
    if (handBack.active) return nullptr;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    DWORD events = 0;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    // A console's own handles, the one to its keyboard and the one to its screen buffer;
    // a file, a pipe or the NUL device fails these.
    if (!::GetConsoleMode(input, &inputMode) || !::GetNumberOfConsoleInputEvents(input, &events) ||
        !::GetConsoleMode(output, &outputMode) || !::GetConsoleScreenBufferInfo(output, &screen)) {
      return nullptr;
    }
    // Without virtual terminal processing (before Windows 10) the frames cannot be drawn.
    const DWORD drawing = outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (!::SetConsoleMode(output, drawing)) return nullptr;
    // Every key as a record: no line input or echo by the console, Ctrl+C a key and not a
    // signal, resizes reported, no mouse; quick edit stays as the user has it.
    const DWORD keys =
        (inputMode & ENABLE_QUICK_EDIT_MODE) | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
    const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr || !::SetConsoleMode(input, keys)) {
      ::SetConsoleMode(output, outputMode);
      if (wake != nullptr) ::CloseHandle(wake);
      return nullptr;
    }
    {
      Locked locked;
      handBack.input = input;
      handBack.output = output;
      handBack.wake = wake;
      handBack.inputMode = inputMode;
      handBack.outputMode = outputMode;
      handBack.inputCodePage = ::GetConsoleCP();
      handBack.outputCodePage = ::GetConsoleOutputCP();
      ::GetConsoleCursorInfo(output, &handBack.cursor);
      handBack.lastBytes = L"\x1b[?25h\x1b[0 q\x1b[?7h\r\n";
      handBack.interrupted = false;
      handBack.active = true;
    }
    // Alt and a number on the keypad types the character of that number in the console's
    // input code page: the PC's own, as it was under DOS.
    ::SetConsoleCP(437);
    ::SetConsoleCtrlHandler(onControl, TRUE);
    previousCrashFilter = ::SetUnhandledExceptionFilter(onCrash);
    previousAbort = std::signal(SIGABRT, onAbort);
    static const bool registered = std::atexit(handBackAtExit) == 0;
    (void)registered;
    return std::unique_ptr<ConsolePort>(new ConsolePort());
  }

  ~ConsolePort() override { release({}); }

  Input read(int waitMs) override {
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(waitMs < 0 ? 0 : waitMs);
    for (;;) {
      if (takeInterrupt()) return {Input::Kind::Interrupted, {}};
      if (redraw_ || sizeChanged()) {
        redraw_ = false;
        return {Input::Kind::Redraw, {}};
      }
      DWORD slice = kSizeLookMs;
      if (waitMs >= 0) {
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (left < slice) slice = left;
      }
      const HANDLE handles[2] = {handBack.input, handBack.wake};
      const DWORD ready = ::WaitForMultipleObjects(2, handles, FALSE, slice);
      if (ready == WAIT_TIMEOUT) {
        if (waitMs >= 0 && ::GetTickCount64() >= deadline) return {Input::Kind::Timeout, {}};
        continue;
      }
      if (ready == WAIT_OBJECT_0 + 1) continue;  // the flags say what happened
      if (ready != WAIT_OBJECT_0) return {Input::Kind::Ended, {}};
      INPUT_RECORD records[64];
      DWORD count = 0;
      if (!::ReadConsoleInputW(handBack.input, records, 64, &count)) return {Input::Kind::Ended, {}};
      std::vector<common::Key> keys;
      for (DWORD i = 0; i < count; ++i) take(records[i], keys);
      if (!keys.empty()) return {Input::Kind::Keys, {}, std::move(keys)};
      // Keys let go, the mouse, focus: nothing to tell; a resize is told at the loop's top.
      if (waitMs >= 0 && !redraw_ && ::GetTickCount64() >= deadline) return {Input::Kind::Timeout, {}};
    }
  }

  void write(std::string_view bytes) override {
    const std::wstring text = wide(bytes);
    Locked locked;
    if (handBack.active) writeAll(handBack.output, text);
  }

  TerminalSize size() override {
    shown_ = windowSize();
    return shown_;
  }

  bool takeInterrupt() override { return handBack.interrupted.exchange(false); }

  void discardInput() override { ::FlushConsoleInputBuffer(handBack.input); }

  void prepareRelease(std::string_view lastBytes) override {
    std::wstring text = wide(lastBytes);
    Locked locked;
    handBack.lastBytes = std::move(text);
  }

  void release(std::string_view lastBytes) override {
    if (released_) return;
    released_ = true;
    if (!lastBytes.empty()) prepareRelease(lastBytes);
    handBackNow();
    ::SetConsoleCtrlHandler(onControl, FALSE);
    ::SetUnhandledExceptionFilter(previousCrashFilter);
    std::signal(SIGABRT, previousAbort == SIG_ERR ? SIG_DFL : previousAbort);
    ::CloseHandle(handBack.wake);
    handBack.wake = nullptr;
  }

 private:
  ConsolePort() : shown_(windowSize()) {}

  // The visible window, not the buffer behind it, which is often thousands of rows tall.
  static TerminalSize windowSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handBack.output, &info)) return {};
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows <= 0 || columns <= 0) return {};  // a console that cannot tell is taken to be large enough
    return {rows, columns};
  }

  bool sizeChanged() {
    const TerminalSize now = windowSize();
    if (now == shown_) return false;
    shown_ = now;
    return true;
  }

  void take(const INPUT_RECORD& record, std::vector<common::Key>& keys) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      redraw_ = true;
      return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const common::ConsoleKeyRecord ours{key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                                        key.dwControlKeyState, key.bKeyDown != FALSE};
    const auto typed = common::consoleKey(ours);
    if (!typed) return;
    // A key held down may come as one record with its count of repeats.
    const int repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
    keys.insert(keys.end(), static_cast<std::size_t>(repeats), *typed);
  }

  static inline LPTOP_LEVEL_EXCEPTION_FILTER previousCrashFilter = nullptr;
  static inline void (*previousAbort)(int) = SIG_DFL;

  TerminalSize shown_;
  bool redraw_ = false;
  bool released_ = false;
};

}  // namespace

std::unique_ptr<TerminalPort> openConsolePort() { return ConsolePort::open(); }

}  // namespace platform::windows
