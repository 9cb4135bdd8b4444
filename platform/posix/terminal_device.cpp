// The real terminal under the terminal front end: standard input in raw mode, standard
// output for the frames, and the signal handling that hands the terminal back on every way
// out, the fatal signals included.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "common/console/terminal_front_end.h"
#include "common/tones/sound_setting.h"
#include "platform/platform.h"

namespace platform {
namespace {

using common::SteadyClock;
using common::TerminalPort;
using common::TerminalSize;

// What the signal handlers need, in plain memory they may touch. Only one terminal is
// taken over at a time.
struct HandBack {
  static constexpr std::size_t kMaxBytes = 64;
  int input = -1;
  int output = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  termios saved{};
  termios raw{};
  // Two copies of the restore bytes, so that a handler never sees one half-written.
  char bytes[2][kMaxBytes] = {};
  std::size_t length[2] = {0, 0};
  volatile std::sig_atomic_t current = 0;
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t interrupted = 0;
  volatile std::sig_atomic_t redraw = 0;
};
HandBack handBack;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGFPE,  SIGILL};
constexpr int kOtherSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction previous[NSIG];

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, 100);
    } else {
      return;  // the terminal is gone (hangup): nothing more can be shown
    }
  }
}

void wake() {
  const char byte = 0;
  if (handBack.wakeWrite >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(handBack.wakeWrite, &byte, 1);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void handBackNow() {
  if (!handBack.active) return;
  handBack.active = 0;
  const int which = handBack.current;
  writeAll(handBack.output, handBack.bytes[which], handBack.length[which]);
  ::tcsetattr(handBack.input, TCSANOW, &handBack.saved);
}

void takeAgain() {
  ::tcsetattr(handBack.input, TCSANOW, &handBack.raw);
  static constexpr char kStart[] = "\x1b[?7l";
  writeAll(handBack.output, kStart, sizeof kStart - 1);
  handBack.redraw = 1;
  wake();
}

void onFatalSignal(int signal) {
  const int savedErrno = errno;
  handBackNow();
  // Die by the signal, as the program would have without us.
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void onStopSignal(int) {
  const int savedErrno = errno;
  const bool wasActive = handBack.active != 0;
  handBackNow();
  struct sigaction ours {};
  ::sigaction(SIGTSTP, nullptr, &ours);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // Still blocked inside its own handler: raised as it is, it would only come back here.
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Here after the continue, or at once when the stop was discarded (orphaned group).
  ::sigaction(SIGTSTP, &ours, nullptr);
  if (wasActive) {
    handBack.active = 1;
    takeAgain();
  }
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  // Stopped by a signal that cannot be caught: the shell may have put its own modes back.
  if (handBack.active) takeAgain();
  errno = savedErrno;
}

void onInterrupt(int) {
  const int savedErrno = errno;
  handBack.interrupted = 1;
  wake();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  handBack.redraw = 1;
  wake();
  errno = savedErrno;
}

void handBackAtExit() { handBackNow(); }

// A signal that was ignored when we started stays ignored (nohup keeps its SIGHUP away from
// us), and one that already has a handler keeps it; only the default action is replaced.
void install(int signal, void (*handler)(int), int flags) {
  ::sigaction(signal, nullptr, &previous[signal]);
  const bool ownHandler =
      (previous[signal].sa_flags & SA_SIGINFO) != 0 || previous[signal].sa_handler != SIG_DFL;
  if (ownHandler && signal != SIGWINCH && signal != SIGCONT) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

class PosixTerminalPort final : public TerminalPort {
 public:
  static std::unique_ptr<PosixTerminalPort> open(int input, int output) {
    if (handBack.active) return nullptr;
    termios saved{};
    if (::tcgetattr(input, &saved) != 0) return nullptr;
    int wake[2];
    if (::pipe(wake) != 0) return nullptr;
    for (const int fd : wake) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    termios raw = saved;
    // Every key reaches us as its bytes: no echo, no line editing by the terminal, no
    // signals from Ctrl+C (it is the break key of the answers), no flow control, no CR to
    // LF, eight clean bits, output as written.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(input, TCSADRAIN, &raw) != 0) {
      ::close(wake[0]);
      ::close(wake[1]);
      return nullptr;
    }
    handBack.input = input;
    handBack.output = output;
    handBack.wakeRead = wake[0];
    handBack.wakeWrite = wake[1];
    handBack.saved = saved;
    handBack.raw = raw;
    handBack.interrupted = 0;
    handBack.redraw = 0;
    setBytes("\x1b[?25h\x1b[0 q\x1b[?7h\r\n");
    handBack.active = 1;

    for (const int signal : kFatalSignals) install(signal, onFatalSignal, 0);
    install(SIGINT, onInterrupt, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    install(SIGTSTP, onStopSignal, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    static const bool registered = std::atexit(handBackAtExit) == 0;
    (void)registered;
    return std::unique_ptr<PosixTerminalPort>(new PosixTerminalPort());
  }

  ~PosixTerminalPort() override { release({}); }

  Input read(int waitMs) override {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    for (;;) {
      if (takeInterrupt()) return {Input::Kind::Interrupted, {}};
      if (handBack.redraw) {
        handBack.redraw = 0;
        return {Input::Kind::Redraw, {}};
      }
      int timeout = -1;
      if (waitMs >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      }
      pollfd fds[2] = {{handBack.input, POLLIN, 0}, {handBack.wakeRead, POLLIN, 0}};
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return {Input::Kind::Ended, {}};
      }
      if (ready == 0) return {Input::Kind::Timeout, {}};
      if (fds[1].revents != 0) {
        char drain[64];
        while (::read(handBack.wakeRead, drain, sizeof drain) > 0) {}
        continue;  // the flags say what happened
      }
      if (fds[0].revents & (POLLNVAL)) return {Input::Kind::Ended, {}};
      if (fds[0].revents != 0) {
        char buffer[4096];
        const ssize_t n = ::read(handBack.input, buffer, sizeof buffer);
        if (n > 0) return {Input::Kind::Bytes, std::string(buffer, static_cast<std::size_t>(n))};
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return {Input::Kind::Ended, {}};  // end of file, or EIO after a hangup
      }
    }
  }

  void write(std::string_view bytes) override {
    if (released_) return;
    writeAll(handBack.output, bytes.data(), bytes.size());
  }

  TerminalSize size() override {
    winsize ws{};
    if (::ioctl(handBack.output, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
      return {};  // a terminal that cannot tell is taken to be large enough
    }
    return {ws.ws_row, ws.ws_col};
  }

  bool takeInterrupt() override {
    if (!handBack.interrupted) return false;
    handBack.interrupted = 0;
    return true;
  }

  void discardInput() override { ::tcflush(handBack.input, TCIFLUSH); }

  // With ISIG off Ctrl+Z is a byte; the stop goes the way a SIGTSTP from outside goes, whose
  // handler hands the terminal back and takes it again after the continue. When SIGTSTP was
  // ignored as we started (no job control), it stays ignored and nothing happens.
  void suspend() override { ::raise(SIGTSTP); }

  void prepareRelease(std::string_view lastBytes) override { setBytes(lastBytes); }

  void release(std::string_view lastBytes) override {
    if (released_) return;
    released_ = true;
    if (!lastBytes.empty()) setBytes(lastBytes);
    if (handBack.active) {
      handBack.active = 0;
      const int which = handBack.current;
      writeAll(handBack.output, handBack.bytes[which], handBack.length[which]);
      ::tcsetattr(handBack.input, TCSADRAIN, &handBack.saved);
    }
    for (const int signal : kFatalSignals) ::sigaction(signal, &previous[signal], nullptr);
    for (const int signal : kOtherSignals) ::sigaction(signal, &previous[signal], nullptr);
    ::close(handBack.wakeRead);
    ::close(handBack.wakeWrite);
    handBack.wakeRead = handBack.wakeWrite = -1;
  }

 private:
  PosixTerminalPort() = default;

  static void setBytes(std::string_view bytes) {
    const int next = 1 - handBack.current;
    const std::size_t n = std::min(bytes.size(), HandBack::kMaxBytes);
    std::memcpy(handBack.bytes[next], bytes.data(), n);
    handBack.length[next] = n;
    handBack.current = next;
  }

  bool released_ = false;
};

SteadyClock steadyClock;

}  // namespace

std::unique_ptr<common::ConsoleDevice> makeTerminalDevice() {
  // The sound setting is read once, here, before the terminal is taken over.
  const bool remote = std::getenv("SSH_CONNECTION") != nullptr;
  common::ToneChoice tones =
      common::chooseTones(std::getenv("CENSUS_SOUND"), remote, [] { return openSoundCard(); });
  auto port = PosixTerminalPort::open(STDIN_FILENO, STDOUT_FILENO);
  if (!port) return nullptr;
  return std::make_unique<common::TerminalFrontEnd>(std::move(port), steadyClock, tones.output,
                                                    std::move(tones.soundCard));
}

}  // namespace platform
