// A small program for the real-terminal checks: it measures the raw samples a sound device
// wrote (signed 16-bit little-endian, mono) and prints, on one line, how long the sound lasts
// from its first to its last sample that is not silent, in seconds, its frequency from the
// zero crossings, in Hz, and its peak: "seconds=0.5494 hz=100.00 peak=8192".
// Usage: tone_measure FILE RATE. Exits 1 when the file cannot be read.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/support/wave_measure.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tone_measure FILE RATE\n", stderr);
    return 2;
  }
  const int rate = std::atoi(argv[2]);
  std::ifstream file(argv[1], std::ios::binary);
  if (!file || rate <= 0) {
    std::fprintf(stderr, "tone_measure: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::int16_t> samples;
  unsigned char block[4096];
  while (file.read(reinterpret_cast<char*>(block), sizeof block) || file.gcount() > 0) {
    const std::streamsize got = file.gcount();
    for (std::streamsize i = 0; i + 1 < got; i += 2) {
      samples.push_back(static_cast<std::int16_t>(block[i] | block[i + 1] << 8));
    }
  }
  const testsupport::WaveMeasure m = testsupport::measureWave(samples);
  std::printf("seconds=%.4f hz=%.2f peak=%d\n", static_cast<double>(m.soundingLength()) / rate,
              m.hz(rate), m.peak);
  return 0;
}
