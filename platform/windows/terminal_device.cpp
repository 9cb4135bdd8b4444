// The real console under the terminal front end on Windows.
//
// The keyboard is read as console input records (ReadConsoleInputW), not as text and not
// as the escape sequences of virtual terminal input: only the records carry every key the
// line editor needs - Home, End, Insert, Delete, the Ctrl arrows, a lone Escape, Ctrl+C as
// a key - with its modifier state, and they do so alike on the classic console window and
// in Windows Terminal, where the sequences of virtual terminal input differ from host to
// host and line input loses the editing keys altogether.
//
// The painter's frames are drawn cell by cell with the console's own calls
// (WriteConsoleOutputCharacterW, SetConsoleCursorPosition, SetConsoleCursorInfo) in the
// window's top-left corner, each glyph as its UTF-16 unit, so the PC glyphs show whatever
// code page the console has. Those calls draw alike on every console, Windows Terminal
// included; virtual terminal output is not processed by every console (Wine's passes the
// sequences on as text, counted as printed cells) and is missing before Windows 10.

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/answers/console_keys.h"
#include "common/console/terminal_front_end.h"
#include "common/screen/console_frame.h"
#include "common/tones/sound_setting.h"
#include "platform/platform.h"

namespace platform {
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
static_assert(vk::kNumpad9 == VK_NUMPAD9 && vk::kLeftWindows == VK_LWIN &&
              vk::kRightWindows == VK_RWIN);
static_assert(vk::kF1 == VK_F1 && vk::kNumLock == VK_NUMLOCK && vk::kScroll == VK_SCROLL);
static_assert(vk::kLeftShift == VK_LSHIFT && vk::kRightMenu == VK_RMENU);
static_assert(vk::kRightAlt == RIGHT_ALT_PRESSED && vk::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(vk::kRightCtrl == RIGHT_CTRL_PRESSED && vk::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(vk::kShiftPressed == SHIFT_PRESSED && vk::kEnhancedKey == ENHANCED_KEY);

// How often a wait without limit looks at the window's size: the classic console reports
// a resize only when it changes the buffer, and a taller window seldom does.
constexpr DWORD kSizeLookMs = 200;

void writeAll(HANDLE output, std::u16string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const auto wideText = reinterpret_cast<const wchar_t*>(text.data());
    if (!::WriteConsoleW(output, wideText, static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

// The cursor as the painter last set it; the console keeps only its size and visibility.
struct Cursor {
  DWORD usualSize = 25;
  DWORD size = 25;
  bool visible = true;
};

// Draws one frame of the painter into `window`, the part of the console's buffer that the
// window showed when it last took its size.
void draw(HANDLE output, const SMALL_RECT& window, WORD blankAttributes, Cursor& cursor,
          std::string_view frame) {
  using Kind = common::ConsoleDrawStep::Kind;
  using Shape = common::ConsoleDrawStep::Shape;
  const int rows = window.Bottom - window.Top + 1;
  const int columns = window.Right - window.Left + 1;
  // A place in the window, kept inside it.
  const auto place = [&](int row, int column) {
    const int r = row < 1 ? 1 : row > rows ? rows : row;
    const int c = column < 1 ? 1 : column > columns ? columns : column;
    return COORD{static_cast<SHORT>(window.Left + c - 1), static_cast<SHORT>(window.Top + r - 1)};
  };
  DWORD done = 0;
  for (const common::ConsoleDrawStep& step : common::consoleDrawSteps(frame)) {
    switch (step.kind) {
      case Kind::Clear:
        for (SHORT r = window.Top; r <= window.Bottom; ++r) {
          const COORD from{window.Left, r};
          ::FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(columns), from, &done);
          ::FillConsoleOutputAttribute(output, blankAttributes, static_cast<DWORD>(columns), from,
                                       &done);
        }
        break;
      case Kind::Text: {
        if (step.row < 1 || step.row > rows || step.column < 1 || step.column > columns) break;
        const std::size_t room = static_cast<std::size_t>(columns - step.column + 1);
        const std::size_t length = step.text.size() < room ? step.text.size() : room;
        ::WriteConsoleOutputCharacterW(output, reinterpret_cast<const wchar_t*>(step.text.data()),
                                       static_cast<DWORD>(length), place(step.row, step.column),
                                       &done);
        break;
      }
      case Kind::MoveCursor:
        ::SetConsoleCursorPosition(output, place(step.row, step.column));
        break;
      case Kind::ShowCursor:
      case Kind::HideCursor:
      case Kind::CursorShape: {
        if (step.kind == Kind::CursorShape) {
          cursor.size = step.shape == Shape::Block       ? 100
                        : step.shape == Shape::Underline ? 25
                                                         : cursor.usualSize;
        } else {
          cursor.visible = step.kind == Kind::ShowCursor;
        }
        const CONSOLE_CURSOR_INFO shown{cursor.size, cursor.visible ? TRUE : FALSE};
        ::SetConsoleCursorInfo(output, &shown);
        break;
      }
      case Kind::Bell:
        writeAll(output, u"\a");
        break;
      case Kind::NewLine:
        writeAll(output, u"\r\n");
        break;
    }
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
  // Where the screen is drawn: the window as it stood at the start and after each change of
  // its size. Scrolling the window back through what the console showed before does not
  // move it, and the next cursor placement brings the window back to it.
  SMALL_RECT area{};
  CONSOLE_CURSOR_INFO savedCursor{};
  WORD blankAttributes = 0;  // the colours of a cleared cell: those of the console at the start
  Cursor cursor;
  std::string lastBytes;  // what puts the cursor below the last screen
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

// Puts the console as it was found; later calls do nothing. A console handed back is not
// locked again: at the exit after a closed window, the lock may belong to a thread the
// system has already ended.
void handBackNow() {
  if (!handBack.active) return;
  Locked locked;
  if (!handBack.active.exchange(false)) return;
  draw(handBack.output, handBack.area, handBack.blankAttributes, handBack.cursor,
       handBack.lastBytes);
  ::SetConsoleMode(handBack.output, handBack.outputMode);
  ::SetConsoleMode(handBack.input, handBack.inputMode);
  ::SetConsoleCP(handBack.inputCodePage);
  ::SetConsoleOutputCP(handBack.outputCodePage);
  ::SetConsoleCursorInfo(handBack.output, &handBack.savedCursor);
}

// Ctrl+C reaches the handler when it is sent to the process from outside, and from the
// keyboard on consoles that make it a signal whatever the input mode (Wine's does); Ctrl+Break
// always comes this way. Either is the break key, as on the PC, behind the keys typed before
// it. Closing the window, logging off and shutting down end the program: the console is
// handed back before the system's own handler ends it.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      handBack.interrupted = true;
      ::SetEvent(handBack.wake);
      return TRUE;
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
    // The bell and the last line break are written as text, for the console to act on.
    if (!::SetConsoleMode(output, outputMode | ENABLE_PROCESSED_OUTPUT)) return nullptr;
    // Every key as a record: no line input or echo by the console, Ctrl+C a key and not a
    // signal, resizes reported, no mouse; quick edit stays as the user has it.
    const DWORD keys =
        (inputMode & ENABLE_QUICK_EDIT_MODE) | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
    // One event serves every console taken in the run and is never closed: a control
    // handler still running while the console is handed back signals no closed handle.
    static const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr || !::SetConsoleMode(input, keys)) {
      ::SetConsoleMode(output, outputMode);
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
      ::GetConsoleCursorInfo(output, &handBack.savedCursor);
      handBack.blankAttributes = screen.wAttributes;
      handBack.area = screen.srWindow;
      handBack.cursor.usualSize = handBack.savedCursor.dwSize;
      handBack.cursor.size = handBack.savedCursor.dwSize;
      handBack.cursor.visible = handBack.savedCursor.bVisible != FALSE;
      handBack.lastBytes = "\x1b[?25h\x1b[0 q\r\n";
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
      if (takeInterrupt()) {
        // The keyboard's Ctrl+C made a control event: it is the break key, behind the keys
        // typed before it, which are still in the console's buffer.
        std::vector<common::Key> keys = typedSoFar();
        keys.push_back(common::Key::of(common::Key::Kind::Break));
        return {Input::Kind::Keys, {}, std::move(keys)};
      }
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
      std::vector<common::Key> keys;
      if (!readRecords(keys)) return {Input::Kind::Ended, {}};
      if (!keys.empty()) return {Input::Kind::Keys, {}, std::move(keys)};
      // Keys let go, the mouse, focus: nothing to tell; a resize is told at the loop's top.
      if (waitMs >= 0 && !redraw_ && ::GetTickCount64() >= deadline) {
        return {Input::Kind::Timeout, {}};
      }
    }
  }

  void write(std::string_view bytes) override {
    Locked locked;
    if (handBack.active) {
      draw(handBack.output, handBack.area, handBack.blankAttributes, handBack.cursor, bytes);
    }
  }

  TerminalSize size() override {
    shown_ = windowSize();
    return shown_;
  }

  bool takeInterrupt() override { return handBack.interrupted.exchange(false); }

  void discardInput() override { ::FlushConsoleInputBuffer(handBack.input); }

  void prepareRelease(std::string_view lastBytes) override {
    Locked locked;
    handBack.lastBytes = lastBytes;
  }

  void release(std::string_view lastBytes) override {
    if (released_) return;
    released_ = true;
    if (!lastBytes.empty()) prepareRelease(lastBytes);
    handBackNow();
    ::SetConsoleCtrlHandler(onControl, FALSE);
    ::SetUnhandledExceptionFilter(previousCrashFilter);
    std::signal(SIGABRT, previousAbort == SIG_ERR ? SIG_DFL : previousAbort);
  }

 private:
  ConsolePort() : shown_(windowSize()) {}

  // The visible window, not the buffer behind it, which is often thousands of rows tall; a
  // window of another size is where the screen is drawn from now on.
  static TerminalSize windowSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handBack.output, &info)) return {};
    const SMALL_RECT window = info.srWindow;
    const int rows = window.Bottom - window.Top + 1;
    const int columns = window.Right - window.Left + 1;
    // A console that cannot tell is taken to be large enough.
    if (rows <= 0 || columns <= 0) return {};
    Locked locked;
    const SMALL_RECT& area = handBack.area;
    if (rows != area.Bottom - area.Top + 1 || columns != area.Right - area.Left + 1) {
      handBack.area = window;
    }
    return {rows, columns};
  }

  bool sizeChanged() {
    const TerminalSize now = windowSize();
    if (now == shown_) return false;
    shown_ = now;
    return true;
  }

  // Reads what the console holds (it must hold something, or this waits); false when the
  // console is gone.
  bool readRecords(std::vector<common::Key>& keys) {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!::ReadConsoleInputW(handBack.input, records, 64, &count)) return false;
    for (DWORD i = 0; i < count; ++i) take(records[i], keys);
    return true;
  }

  // The keys in the console's buffer now, without waiting.
  std::vector<common::Key> typedSoFar() {
    std::vector<common::Key> keys;
    DWORD waiting = 0;
    while (::GetNumberOfConsoleInputEvents(handBack.input, &waiting) && waiting > 0) {
      if (!readRecords(keys)) break;
    }
    return keys;
  }

  void take(const INPUT_RECORD& record, std::vector<common::Key>& keys) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      redraw_ = true;
      return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const common::ConsoleKeyRecord ours{key.wVirtualKeyCode,
                                        static_cast<char16_t>(key.uChar.UnicodeChar),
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

common::SteadyClock steadyClock;

}  // namespace

std::unique_ptr<common::ConsoleDevice> makeTerminalDevice() {
  // The sound setting is read once, here, before the console is taken; in a remote desktop
  // session the default is the bell.
  const bool remote = GetSystemMetrics(SM_REMOTESESSION) != 0;
  common::ToneChoice tones =
      common::chooseTones(std::getenv("CENSUS_SOUND"), remote, [] { return openSoundCard(); });
  std::unique_ptr<TerminalPort> port = ConsolePort::open();
  if (!port) return nullptr;
  return std::make_unique<common::TerminalFrontEnd>(std::move(port), steadyClock, tones.output,
                                                    std::move(tones.soundCard));
}

}  // namespace platform
