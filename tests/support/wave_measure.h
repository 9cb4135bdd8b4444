#pragma once
// What a stretch of mono 16-bit samples sounds like, measured the way a listener's ear would
// not but a test can: where the sound begins and ends, its peak, and its frequency from the
// zero crossings (a square wave crosses zero twice a period). Header-only, so that the
// helper programs of the real-terminal checks use the same arithmetic as the unit tests.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace testsupport {

struct WaveMeasure {
  std::int64_t firstSounding = -1;  // index of the first sample that is not 0; -1: silence
  std::int64_t lastSounding = -1;   // index of the last one
  std::int64_t crossings = 0;       // sign changes, zeros skipped
  std::int64_t firstCrossing = -1;  // index of the sample behind the first sign change
  std::int64_t lastCrossing = -1;
  int peak = 0;  // the largest magnitude

  // From the first sound to the last, in samples.
  std::int64_t soundingLength() const {
    return firstSounding < 0 ? 0 : lastSounding - firstSounding + 1;
  }
  // Half-periods between the first and the last crossing, over the time they span.
  double hz(int rate) const {
    if (crossings < 2) return 0;
    return static_cast<double>(crossings - 1) / 2.0 * rate /
           static_cast<double>(lastCrossing - firstCrossing);
  }
};

inline WaveMeasure measureWave(std::span<const std::int16_t> samples) {
  WaveMeasure m;
  int lastSign = 0;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const int value = samples[k];
    const auto i = static_cast<std::int64_t>(k);
    if (value == 0) continue;
    if (m.firstSounding < 0) m.firstSounding = i;
    m.lastSounding = i;
    if (std::abs(value) > m.peak) m.peak = std::abs(value);
    const int sign = value > 0 ? 1 : -1;
    if (lastSign != 0 && sign != lastSign) {
      ++m.crossings;
      if (m.firstCrossing < 0) m.firstCrossing = i;
      m.lastCrossing = i;
    }
    lastSign = sign;
  }
  return m;
}

}  // namespace testsupport
