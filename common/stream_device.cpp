#include "common/stream_device.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "common/stream_input.h"
#include "common/transcript.h"

namespace common {
namespace {

volatile std::sig_atomic_t breakSignal = 0;

extern "C" void onBreakSignal(int) { breakSignal = 1; }

// Input from a descriptor, in blocks. SIGINT is blocked except inside ppoll, so a break that
// arrives just before the wait still cuts it short.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, bool& interrupted) override {
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::size_t got = 0;
    for (;;) {
      if (breakSignal != 0) {
        interrupted = true;
        break;
      }
      pollfd wait{fd_, POLLIN, 0};
      if (ppoll(&wait, 1, nullptr, &previous) < 0) {
        if (errno == EINTR) continue;
        break;  // the descriptor cannot be waited on: the input has ended
      }
      const ssize_t n = ::read(fd_, buffer, size);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) got = static_cast<std::size_t>(n);
      break;  // 0 or an error: the input has ended
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return got;
  }

 private:
  int fd_;
};

// The stream front end makes no sound.
class SilentSpeaker final : public Speaker {
 public:
  void start(int, Nanoseconds) override {}
  void stop() override {}
};

class StreamDevice final : public ConsoleDevice {
 public:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  StreamDevice(int input, int output)
      : output_(output),
        transcript_(pending_, {}, kFlushSize, [this] { flush(); }),
        source_(input),
        cooker_(source_, {}) {
    breakSignal = 0;
    screen_.setListener(&transcript_);
  }

  ~StreamDevice() override { flush(); }

  Screen& screen() override { return screen_; }

  // The screen output waits in memory while the answer is already at hand (a script that
  // gave its answers at once); before a read that may wait, it goes out, so that whoever
  // answers sees the question first.
  LineInput readLine() override {
    if (!cooker_.lineAtHand()) flush();
    return cooker_.nextAnswer(screen_);
  }

  bool waitForKey() override {
    if (!cooker_.byteAtHand()) flush();
    // A break that led here has been answered; only a new one cuts this wait short.
    breakSignal = 0;
    bool interrupted = false;
    return cooker_.nextByte(interrupted).has_value() || interrupted;
  }

  // Lines of a script are never typed ahead of their question: nothing is thrown away.
  void discardTypeAhead() override {}
  void beep() override {}
  bool breakRequested() override { return breakSignal != 0; }
  Clock& clock() override { return clock_; }
  Speaker& speaker() override { return speaker_; }
  Tones::Timing toneTiming() const override { return Tones::Timing::None; }
  void restore() override { flush(); }

 private:
  void flush() {
    std::size_t done = 0;
    while (done < pending_.size() && !outputLost_) {
      const ssize_t n = ::write(output_, pending_.data() + done, pending_.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        outputLost_ = true;  // a closed pipe or a full disk: the rest of the output is dropped
      }
    }
    pending_.clear();
  }

  int output_;
  bool outputLost_ = false;
  std::string pending_;
  Screen screen_;
  TranscriptWriter transcript_;
  DescriptorSource source_;
  LineCooker cooker_;
  SteadyClock clock_;
  SilentSpeaker speaker_;
};

}  // namespace

std::unique_ptr<ConsoleDevice> makeStreamDevice(int input, int output) {
  return std::make_unique<StreamDevice>(input, output);
}

void installStreamSignals() {
  // A script that starts us in the background has SIGINT ignored: it stays ignored, so a
  // Ctrl+C meant for the job in the foreground never breaks this run.
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  if (before.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = onBreakSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read must end
    sigaction(SIGINT, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace common
