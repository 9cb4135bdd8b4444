#pragma once
// Warning tones: a tone starts and the call returns at once; a tone asked for while an
// earlier one sounds waits for that one to end; a tone still sounding at the end is cut off.

#include <chrono>
#include <cstdint>

namespace common {

using Nanoseconds = std::chrono::nanoseconds;

// One clock tick of the PC timer, about 1/18.2 second.
inline constexpr Nanoseconds kTick{54'945'055};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanoseconds now() = 0;
  virtual void sleepUntil(Nanoseconds when) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a tone and returns at once.
  virtual void start(int hz, Nanoseconds duration) = 0;
  // Cuts off whatever sounds.
  virtual void stop() = 0;
  // True once the device behind it has stopped working for good; its owner then sounds the
  // tones some other way.
  virtual bool failed() const { return false; }
  // The tones it took but will never play, since the last call: those asked for while the
  // device still seemed to work and waiting when it failed, and any given to it after.
  virtual int takeUnplayed() { return 0; }
};

class SteadyClock final : public Clock {
 public:
  Nanoseconds now() override;
  void sleepUntil(Nanoseconds when) override;
};

class Tones {
 public:
  enum class Timing { Real, None };  // None: no sound and no waiting (stream front end)
  Tones(Clock& clock, Speaker& speaker, Timing timing = Timing::Real);

  void tone(int hz, double ticks);
  void cutOff();  // at program end

 private:
  Clock& clock_;
  Speaker& speaker_;
  Timing timing_;
  bool sounding_ = false;
  Nanoseconds endsAt_{0};
};

}  // namespace common
