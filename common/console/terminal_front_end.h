#pragma once
// The console device of a real terminal, over a TerminalPort: the screen model drawn by the
// painter, answers typed through the key decoder and the line editor, the bell for beeps,
// and tones through a sound card or the bell.

#include <deque>
#include <memory>
#include <vector>

#include "common/answers/answer_echo.h"
#include "common/answers/key_decoder.h"
#include "common/answers/keys.h"
#include "common/answers/line_editor.h"
#include "common/console/console_device.h"
#include "common/console/terminal_port.h"
#include "common/screen/terminal_painter.h"
#include "common/tones/sound_setting.h"

namespace common {

class TerminalFrontEnd final : public ConsoleDevice, private ScreenListener {
 public:
  // During output with no wait for a key, the terminal is brought up to date at most this
  // often, so that a long walk shows its progress without a frame for every cell.
  static constexpr Nanoseconds kRefreshInterval{50'000'000};

  // `clock` paces the refreshes and the tones. Tones sound through `soundCard` while it works
  // and ring the bell when there is none or once it has failed; with ToneOutput::Off they
  // neither sound nor wait.
  TerminalFrontEnd(std::unique_ptr<TerminalPort> port, Clock& clock,
                   ToneOutput output = ToneOutput::Bell,
                   std::unique_ptr<Speaker> soundCard = nullptr);
  ~TerminalFrontEnd() override;

  Screen& screen() override { return screen_; }
  LineInput readLine() override;
  bool waitForKey() override;
  void discardTypeAhead() override;
  void beep() override;
  bool breakRequested() override;
  void refresh() override;
  Clock& clock() override { return toneClock_; }
  Speaker& speaker() override { return speaker_; }
  Tones::Timing toneTiming() const override {
    return output_ == ToneOutput::Off ? Tones::Timing::None : Tones::Timing::Real;
  }
  void restore() override;

  // The row where the shell's prompt goes after the end: below the last row in use.
  static int promptRow(const Screen& screen);

 private:
  // Tones wait on this clock; the screen is brought up to date before any wait.
  class ToneClock final : public Clock {
   public:
    explicit ToneClock(TerminalFrontEnd& owner) : owner_(owner) {}
    Nanoseconds now() override;
    void sleepUntil(Nanoseconds when) override;

   private:
    TerminalFrontEnd& owner_;
  };
  // A tone goes to the sound card while it works; otherwise it rings the terminal bell once
  // as it starts, since the terminal has no pitch to give.
  class ToneSpeaker final : public Speaker {
   public:
    explicit ToneSpeaker(TerminalFrontEnd& owner) : owner_(owner) {}
    void start(int hz, Nanoseconds duration) override;
    void stop() override;

   private:
    TerminalFrontEnd& owner_;
  };

  void cellWritten(std::uint8_t byte) override;
  void movedDown() override;
  void cleared() override;
  void beeped() override;

  void refreshSoon();
  // A tone's bell rings at once, with the screen as it stands.
  void ringBell();
  // The next key: typed ahead, or read (refreshing the terminal first).
  Key nextKey();
  // Reads once more from the port into the queue of keys; false when nothing will come.
  bool readMore();
  void suspend();
  void collectTypedAhead();
  // Keys typed while the program prints: Ctrl+C is a break now, the rest waits; while an
  // answer is typed they all go to the editor in their order.
  void takeTypedAhead(const std::vector<Key>& keys);

  std::unique_ptr<TerminalPort> port_;
  Clock& clock_;
  ToneClock toneClock_{*this};
  ToneOutput output_;
  std::unique_ptr<Speaker> soundCard_;
  ToneSpeaker speaker_{*this};
  Screen screen_;
  TerminalPainter painter_;
  KeyDecoder decoder_;
  LineEditor editor_;
  std::deque<Key> typedAhead_;
  bool editing_ = false;
  bool bellPending_ = false;
  bool breakRequested_ = false;
  bool ended_ = false;
  bool restored_ = false;
  Nanoseconds lastRefresh_{0};
  int releaseRow_ = 0;  // where the restore sequence leaves the cursor; 0: not yet told
};

}  // namespace common
