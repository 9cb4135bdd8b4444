#include "common/tones/square_wave.h"

#include <algorithm>
#include <cmath>

namespace common {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// A span of time at the rate, to the nearest sample, without overflow for any duration.
std::int64_t samplesIn(Nanoseconds span, int rate) {
  if (span.count() <= 0 || rate <= 0) return 0;
  const std::int64_t seconds = span.count() / kNanosecondsPerSecond;
  const std::int64_t rest = span.count() % kNanosecondsPerSecond;
  return seconds * rate + (rest * rate + kNanosecondsPerSecond / 2) / kNanosecondsPerSecond;
}

}  // namespace

std::int64_t sampleCount(const SquareWave& wave) { return samplesIn(wave.duration, wave.rate); }

void squareWaveSamples(const SquareWave& wave, std::int64_t first, std::span<std::int16_t> out) {
  std::fill(out.begin(), out.end(), std::int16_t{0});
  const std::int64_t count = sampleCount(wave);
  if (wave.hz <= 0 || first < 0) return;
  const std::int64_t ramp = std::min(samplesIn(wave.ramp, wave.rate), count / 2);
  const std::int64_t rate = wave.rate;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::int64_t i = first + static_cast<std::int64_t>(k);
    if (i >= count) break;
    // Sample i lies in half-period i * 2 * hz / rate; a whole second holds 2 * hz halves, an
    // even number, so the position within the second gives the same half without overflow.
    const bool high = ((i % rate) * 2 * wave.hz / rate) % 2 == 0;
    double gain = 1.0;
    if (i < ramp) gain = static_cast<double>(i) / static_cast<double>(ramp);
    if (count - 1 - i < ramp) gain = static_cast<double>(count - 1 - i) / static_cast<double>(ramp);
    const double value = (high ? 1.0 : -1.0) * gain * wave.level;
    out[k] = static_cast<std::int16_t>(std::lround(value));
  }
}

}  // namespace common
