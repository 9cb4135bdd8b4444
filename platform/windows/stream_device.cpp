#include "platform/windows/stream_device.h"

#include <windows.h>

#include <atomic>

#include "common/stream_device.h"

namespace platform::windows {
namespace {

// The console calls the break handler on a thread of its own. It raises the flag, wakes a
// wait for it, and cancels the read that the main thread is blocked in, so a pipe that
// stays silent still gives way to the break. The read marks itself before it looks at the
// flag; the handler cancels for as long as that mark stands, so a break that comes just as
// the read starts is not lost.
std::atomic<bool> breakRaised{false};
std::atomic<bool> reading{false};
HANDLE breakEvent = nullptr;
HANDLE mainThread = nullptr;

BOOL WINAPI onConsoleBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakRaised = true;
  if (breakEvent != nullptr) SetEvent(breakEvent);
  for (int tries = 0; tries < 100 && reading && mainThread != nullptr; ++tries) {
    CancelSynchronousIo(mainThread);
    Sleep(5);
  }
  return TRUE;
}

class HandlePort final : public common::StreamPort {
 public:
  HandlePort()
      : input_(GetStdHandle(STD_INPUT_HANDLE)),
        output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        consoleInput_(GetFileType(input_) == FILE_TYPE_CHAR) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, bool& interrupted) override {
    reading = true;
    if (breakRaised) {
      reading = false;
      interrupted = true;
      return 0;
    }
    DWORD got = 0;
    const auto ask = static_cast<DWORD>(size > kMaxRead ? kMaxRead : size);
    const BOOL done = ReadFile(input_, buffer, ask, &got, nullptr);
    reading = false;
    if (done && got > 0) return got;
    // A break ends a console read at once, as if the input had ended, while the handler
    // that says so may still be on its way: it is given a moment before the end counts.
    if (consoleInput_ && breakEvent != nullptr)
      WaitForSingleObject(breakEvent, kBreakGraceMs);
    if (breakRaised) interrupted = true;
    return 0;  // the end of the input, a closed pipe, or a read cut short by the break
  }

  bool write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::size_t left = bytes.size() - done;
      const auto ask = static_cast<DWORD>(left > kMaxRead ? kMaxRead : left);
      DWORD n = 0;
      if (!WriteFile(output_, bytes.data() + done, ask, &n, nullptr) || n == 0)
        return false;  // a closed pipe or a full disk
      done += n;
    }
    return true;
  }

  bool breakRequested() override { return breakRaised; }

  void clearBreak() override {
    breakRaised = false;
    if (breakEvent != nullptr) ResetEvent(breakEvent);
  }

 private:
  static constexpr std::size_t kMaxRead = std::size_t{1} << 20;
  static constexpr DWORD kBreakGraceMs = 100;

  HANDLE input_;
  HANDLE output_;
  bool consoleInput_;
};

}  // namespace

std::unique_ptr<common::ConsoleDevice> makeStreamDevice() {
  return common::makeStreamDevice(std::make_unique<HandlePort>());
}

void installStreamBreak() {
  if (breakEvent == nullptr) breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (mainThread == nullptr)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(onConsoleBreak, TRUE);
}

}  // namespace platform::windows
