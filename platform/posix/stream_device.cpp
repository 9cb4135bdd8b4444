// The stream front end over file descriptors, and the signals it answers.

#include "platform/posix/posix.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/console/stream_device.h"
#include "platform/platform.h"

namespace platform {
namespace {

using common::StreamPort;

// The signal of the last break, 0 when none has come since it was answered.
volatile std::sig_atomic_t breakSignal = 0;

extern "C" void onBreakSignal(int signal) { breakSignal = signal; }

// SIGTERM and SIGHUP end the run as SIGINT does, between two outputs: a report write is never
// cut in two by them, as a write that a fatal signal interrupts would be.
constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Input and output on descriptors; input in blocks. The break signals are blocked except
// inside ppoll, so a break that arrives just before the wait still cuts it short.
class DescriptorPort final : public StreamPort {
 public:
  DescriptorPort(int input, int output) : input_(input), output_(output) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, bool& interrupted) override {
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (const int signal : kBreakSignals) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::size_t got = 0;
    for (;;) {
      if (breakSignal != 0) {
        interrupted = true;
        break;
      }
      pollfd wait{input_, POLLIN, 0};
      if (ppoll(&wait, 1, nullptr, &previous) < 0) {
        if (errno == EINTR) continue;
        break;  // the descriptor cannot be waited on: the input has ended
      }
      const ssize_t n = ::read(input_, buffer, size);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) got = static_cast<std::size_t>(n);
      break;  // 0 or an error: the input has ended
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return got;
  }

  bool write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(output_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return false;  // a closed pipe or a full disk
      }
    }
    return true;
  }

  bool breakRequested() override { return breakSignal != 0; }
  void clearBreak() override { breakSignal = 0; }
  int breakStatus() override { return 128 + (breakSignal != 0 ? breakSignal : SIGINT); }

 private:
  int input_;
  int output_;
};

}  // namespace

std::unique_ptr<common::ConsoleDevice> makeStreamDevice(int input, int output) {
  return common::makeStreamDevice(std::make_unique<DescriptorPort>(input, output));
}

std::unique_ptr<common::ConsoleDevice> makeStreamDevice() {
  return makeStreamDevice(STDIN_FILENO, STDOUT_FILENO);
}

void installStreamSignals() {
  // A script that starts us in the background has SIGINT ignored, nohup SIGHUP: they stay
  // ignored, so a Ctrl+C meant for the job in the foreground never breaks this run.
  for (const int signal : kBreakSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kBreakSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read must end
    sigaction(signal, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace platform
