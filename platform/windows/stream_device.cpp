// The stream front end over the standard handles of a Windows process, and the console's
// Ctrl+C and Ctrl+Break, which it answers as a break. Bytes go in and out as they are: nothing
// adds a CR to the output, and answers end at LF with a CR before it dropped.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/console/stream_device.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The console calls the break handler on a thread of its own; it raises the flag and wakes
// whatever waits for input.
std::atomic<bool> breakRaised{false};
HANDLE breakEvent = nullptr;  // manual reset: set from the break until it is answered
// The code page the console showed output in before we set UTF-8; 0 while it is untouched.
std::atomic<UINT> consoleCodePage{0};

void restoreConsoleCodePage() {
  if (const UINT page = consoleCodePage.exchange(0); page != 0) SetConsoleOutputCP(page);
}

// Closing the window, logging off or shutting down ends the process once the handler
// returns; the console is left with the code page it had.
BOOL WINAPI onConsoleBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    restoreConsoleCodePage();
    return FALSE;
  }
  breakRaised = true;
  if (breakEvent != nullptr) SetEvent(breakEvent);
  return TRUE;
}

// Standard input is read on a thread of its own, one block per request, so that the main
// thread can wait for the block and for a break at once: a read of a pipe cannot be cut
// short dependably on every Windows (nor under Wine). A block that comes after a break is
// kept for the next read. The thread may still wait in ReadFile when the program ends;
// ending the process ends it, so it is detached and shares what it needs.
class InputReader {
 public:
  static constexpr DWORD kBlock = 64 * 1024;

  explicit InputReader(HANDLE input) : shared_(std::make_shared<Shared>()) {
    shared_->input = input;
    shared_->requested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared_->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared_->buffer.resize(kBlock);
    std::thread([shared = shared_] { shared->run(); }).detach();
  }

  // Waits for the next block or a break. Returns false on a break; `block` is then empty and
  // the block being read is kept for the next call.
  bool next(std::vector<std::uint8_t>& block) {
    if (!pending_) {
      SetEvent(shared_->requested);
      pending_ = true;
    }
    const HANDLE waits[] = {shared_->ready, breakEvent};
    const DWORD count = breakEvent != nullptr ? 2 : 1;
    if (WaitForMultipleObjects(count, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
    pending_ = false;
    block.assign(shared_->buffer.begin(), shared_->buffer.begin() + shared_->got);
    return true;
  }

 private:
  struct Shared {
    HANDLE input = nullptr;
    HANDLE requested = nullptr;
    HANDLE ready = nullptr;
    std::vector<std::uint8_t> buffer;
    DWORD got = 0;

    void run() {
      for (;;) {
        WaitForSingleObject(requested, INFINITE);
        got = 0;
        if (!ReadFile(input, buffer.data(), kBlock, &got, nullptr)) got = 0;
        SetEvent(ready);
      }
    }
  };

  std::shared_ptr<Shared> shared_;
  bool pending_ = false;
};

class HandlePort final : public common::StreamPort {
 public:
  HandlePort()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        consoleInput_(GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR),
        reader_(GetStdHandle(STD_INPUT_HANDLE)) {
    // Output that goes to a console (answers come from a file or a pipe) is shown as the
    // UTF-8 it is, as a terminal shows it on other systems, for as long as the program runs.
    DWORD mode = 0;
    if (GetConsoleMode(output_, &mode)) {
      const UINT page = GetConsoleOutputCP();
      if (page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) consoleCodePage = page;
    }
  }

  ~HandlePort() override { restoreConsoleCodePage(); }

  std::size_t read(std::uint8_t* buffer, std::size_t size, bool& interrupted) override {
    if (taken_ == block_.size()) {
      if (breakRaised || !reader_.next(block_)) {
        interrupted = true;
        return 0;
      }
      taken_ = 0;
      if (block_.empty()) {
        // A break ends a console read at once, as if the input had ended, while the handler
        // that says so may still be on its way: it is given a moment before the end counts.
        if (consoleInput_ && breakEvent != nullptr) WaitForSingleObject(breakEvent, kBreakGraceMs);
        interrupted = breakRaised;
        return 0;  // the end of the input or a closed pipe
      }
    }
    const std::size_t n = std::min(size, block_.size() - taken_);
    std::memcpy(buffer, block_.data() + taken_, n);
    taken_ += n;
    return n;
  }

  bool write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::size_t left = bytes.size() - done;
      const auto ask = static_cast<DWORD>(left > kMaxWrite ? kMaxWrite : left);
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
  static constexpr std::size_t kMaxWrite = std::size_t{1} << 20;
  static constexpr DWORD kBreakGraceMs = 100;

  HANDLE output_;
  bool consoleInput_;
  InputReader reader_;
  std::vector<std::uint8_t> block_;
  std::size_t taken_ = 0;
};

}  // namespace

std::unique_ptr<common::ConsoleDevice> makeStreamDevice() {
  return common::makeStreamDevice(std::make_unique<HandlePort>());
}

void installStreamSignals() {
  if (breakEvent == nullptr) breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onConsoleBreak, TRUE);
}

}  // namespace platform
