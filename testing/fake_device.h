#pragma once
// The test front end: scripted answers in, the screen model and a transcript out, with
// every tone recorded on a fake clock.

#include <cstddef>
#include <string>
#include <vector>

#include "common/answers/keys.h"
#include "common/console/console_device.h"

namespace common {

class FakeClock final : public Clock {
 public:
  Nanoseconds now() override { return now_; }
  void sleepUntil(Nanoseconds when) override;  // advances the clock, counts the wait
  void advance(Nanoseconds by) { now_ += by; }
  Nanoseconds waited() const { return waited_; }

 private:
  Nanoseconds now_{0};
  Nanoseconds waited_{0};
};

// A tone or a beep, with where it happened in the transcript.
struct SoundEvent {
  enum class Kind { Tone, Beep };
  Kind kind = Kind::Tone;
  int hz = 0;
  Nanoseconds duration{0};
  Nanoseconds start{0};
  std::size_t transcriptOffset = 0;
  bool cutOff = false;  // a tone stopped before its duration had passed (the program ended)
  bool operator==(const SoundEvent&) const = default;
};

class FakeDevice final : public ConsoleDevice {
 public:
  // Each answer is one scripted line, handled as the stream front end handles a line.
  static FakeDevice withLines(std::vector<std::string> lines);
  // Each answer is typed key by key through the line editor.
  static FakeDevice withKeys(std::vector<Key> keys);

  FakeDevice(FakeDevice&&) noexcept;
  ~FakeDevice() override;

  // The output as the stream front end would write it (UTF-8, LF, FF).
  const std::string& transcript() const;
  const std::vector<SoundEvent>& sounds() const;
  FakeClock& fakeClock();
  void requestBreak();  // as SIGINT would

  Screen& screen() override;
  LineInput readLine() override;
  bool waitForKey() override;
  void discardTypeAhead() override;
  void beep() override;
  bool breakRequested() override;
  Clock& clock() override;
  Speaker& speaker() override;
  Tones::Timing toneTiming() const override { return Tones::Timing::Real; }

 private:
  struct State;
  explicit FakeDevice(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace common
