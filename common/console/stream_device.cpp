#include "common/console/stream_device.h"

#include <string>
#include <utility>

#include "common/screen/transcript.h"

namespace common {
namespace {

// The stream front end makes no sound.
class SilentSpeaker final : public Speaker {
 public:
  void start(int, Nanoseconds) override {}
  void stop() override {}
};

class StreamDevice final : public ConsoleDevice {
 public:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  explicit StreamDevice(std::unique_ptr<StreamPort> port)
      : port_(std::move(port)),
        transcript_(pending_, {}, kFlushSize, [this] { flush(); }),
        cooker_(*port_, {}) {
    port_->clearBreak();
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
    port_->clearBreak();
    bool interrupted = false;
    return cooker_.nextByte(interrupted).has_value() || interrupted;
  }

  // Lines of a script are never typed ahead of their question: nothing is thrown away.
  void discardTypeAhead() override {}
  void beep() override {}
  bool breakRequested() override { return port_->breakRequested(); }
  int breakStatus() override { return port_->breakStatus(); }
  Clock& clock() override { return clock_; }
  Speaker& speaker() override { return speaker_; }
  Tones::Timing toneTiming() const override { return Tones::Timing::None; }
  void restore() override { flush(); }

 private:
  void flush() {
    if (!outputLost_ && !pending_.empty()) outputLost_ = !port_->write(pending_);
    pending_.clear();
  }

  std::unique_ptr<StreamPort> port_;
  bool outputLost_ = false;
  std::string pending_;
  Screen screen_;
  TranscriptWriter transcript_;
  LineCooker cooker_;
  SteadyClock clock_;
  SilentSpeaker speaker_;
};

}  // namespace

std::unique_ptr<ConsoleDevice> makeStreamDevice(std::unique_ptr<StreamPort> port) {
  return std::make_unique<StreamDevice>(std::move(port));
}

}  // namespace common
