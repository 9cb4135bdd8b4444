#pragma once
// The samples of a tone: a square wave, the timbre of the PC speaker, faded in and out over a
// few milliseconds so that it starts and ends without a click. Pure arithmetic, so that every
// platform's sound output shares it.

#include <cstdint>
#include <span>

#include "common/tones/tones.h"

namespace common {

struct SquareWave {
  int hz = 0;  // 0 or less: silence for the duration
  Nanoseconds duration{0};
  int rate = 48'000;            // samples per second
  std::int16_t level = 4096;    // the peak, an eighth of full scale, where a square wave stays
  Nanoseconds ramp{5'000'000};  // each fade; shorter when the tone is too short for both
};

// The number of samples of the whole tone: its duration at the rate, to the nearest sample.
std::int64_t sampleCount(const SquareWave& wave);

// Fills `out` with the samples numbered first, first + 1, ... of the tone (mono, signed
// 16-bit); those past the end of the tone are 0. The tone can so be made block by block,
// however long it lasts.
void squareWaveSamples(const SquareWave& wave, std::int64_t first, std::span<std::int16_t> out);

}  // namespace common
