#include "common/tones/tones.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace common {

Nanoseconds SteadyClock::now() {
  return std::chrono::duration_cast<Nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::sleepUntil(Nanoseconds when) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(when)));
}

Tones::Tones(Clock& clock, Speaker& speaker, Timing timing)
    : clock_(clock), speaker_(speaker), timing_(timing) {}

void Tones::tone(int hz, double ticks) {
  if (timing_ == Timing::None) return;
  // A duration that is not a positive number of ticks sounds nothing (and waits for nothing).
  if (!(ticks > 0)) return;
  // No tone lasts longer than 65535 ticks (about an hour), the longest the speaker call took.
  ticks = std::min(ticks, 65535.0);
  const Nanoseconds duration{
      static_cast<std::int64_t>(std::llround(ticks * static_cast<double>(kTick.count())))};
  if (sounding_ && clock_.now() < endsAt_) clock_.sleepUntil(endsAt_);
  const Nanoseconds start = clock_.now();
  speaker_.start(hz, duration);
  sounding_ = true;
  endsAt_ = start + duration;
}

void Tones::cutOff() {
  if (!sounding_) return;
  sounding_ = false;
  if (clock_.now() < endsAt_) speaker_.stop();
}

}  // namespace common
