// The samples of a tone: pitch from the zero crossings, length, level and the fades at both
// ends, on a table of tones; block-wise making equals making the whole tone at once.

#include "common/tones/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/wave_measure.h"

namespace {

using common::kTick;
using common::Nanoseconds;
using common::SquareWave;

constexpr Nanoseconds kMs{1'000'000};

std::vector<std::int16_t> wholeTone(const SquareWave& wave) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(common::sampleCount(wave)));
  common::squareWaveSamples(wave, 0, samples);
  return samples;
}

struct ToneCase {
  const char* name;
  SquareWave wave;
  std::int64_t samples;  // the duration at the rate, to the nearest sample
  std::int64_t rampSamples;
};

class SquareWaveTable : public testing::TestWithParam<ToneCase> {};

TEST_P(SquareWaveTable, PitchLengthLevelAndFades) {
  const ToneCase& c = GetParam();
  const std::vector<std::int16_t> samples = wholeTone(c.wave);
  ASSERT_EQ(c.samples, static_cast<std::int64_t>(samples.size()));

  const testsupport::WaveMeasure m = testsupport::measureWave(samples);
  EXPECT_NEAR(c.wave.hz, m.hz(c.wave.rate), c.wave.hz * 0.005);
  EXPECT_EQ(c.wave.level, m.peak);
  // Both ends fade to nothing: the first and the last sample are silent, their neighbours not.
  EXPECT_EQ(1, m.firstSounding);
  EXPECT_EQ(c.samples - 2, m.lastSounding);

  // Linear fades: half the level half-way in, the full level from the end of the fade on,
  // and the same on the way out.
  const std::int64_t r = c.rampSamples;
  const auto at = [&](std::int64_t i) { return std::abs(samples[static_cast<std::size_t>(i)]); };
  const double step = c.wave.level / static_cast<double>(r) + 1;  // one sample of a fade
  EXPECT_NEAR(c.wave.level / 2.0, at(r / 2), step);
  EXPECT_NEAR(c.wave.level / 2.0, at(c.samples - 1 - r / 2), step);
  for (std::int64_t i = r; i < c.samples - r; ++i) {
    ASSERT_EQ(c.wave.level, at(i)) << "sample " << i << " between the fades";
  }
  for (std::int64_t i = 1; i < r; ++i) {
    ASSERT_LE(at(i - 1), at(i)) << "the fade in never falls, sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tones, SquareWaveTable,
    testing::Values(
        // 10 ticks are 0.549451 s: 26373.6 samples at 48 kHz; 5 ms are 240 samples.
        ToneCase{"Refusal100Hz", {100, 10 * kTick, 48'000, 8192, 5 * kMs}, 26374, 240},
        ToneCase{"MissingWad200Hz", {200, 10 * kTick, 48'000, 8192, 5 * kMs}, 26374, 240},
        // 20 ticks at 44.1 kHz: 1.098901 s, 48461.5 samples, rounded up; 5 ms: 220.5, up.
        ToneCase{"NoExtension44k", {100, 20 * kTick, 44'100, 8192, 5 * kMs}, 48462, 221},
        // 880 half-periods a second at 8 kHz do not fall on whole samples.
        ToneCase{"UnevenPeriod", {440, 250 * kMs, 8'000, 3000, 2 * kMs}, 2000, 16},
        ToneCase{"LoudAndLong", {1000, 2 * kTick, 48'000, 32767, 10 * kMs}, 5275, 480}),
    [](const testing::TestParamInfo<ToneCase>& param) { return std::string(param.param.name); });

TEST(SquareWave, TooShortForBothFadesFadesOverHalfEach) {
  // 4 ms at 48 kHz: 192 samples, each fade 96 rather than 240; the peak never reaches the level.
  const SquareWave wave{100, 4 * kMs, 48'000, 8192, 5 * kMs};
  const std::vector<std::int16_t> samples = wholeTone(wave);
  ASSERT_EQ(192u, samples.size());
  const testsupport::WaveMeasure m = testsupport::measureWave(samples);
  EXPECT_EQ(0, samples.front());
  EXPECT_EQ(0, samples.back());
  EXPECT_NEAR(8192, m.peak, 8192 / 96 + 1);
  EXPECT_LT(m.peak, 8192);
}

TEST(SquareWave, NoPitchOrNoTimeIsSilence) {
  const SquareWave noPitch{0, 10 * kTick, 48'000, 8192, 5 * kMs};
  const std::vector<std::int16_t> samples = wholeTone(noPitch);
  EXPECT_EQ(26374u, samples.size()) << "silence lasts as long as the tone";
  EXPECT_EQ(-1, testsupport::measureWave(samples).firstSounding);
  EXPECT_EQ(0, common::sampleCount({100, Nanoseconds{0}}));
  EXPECT_EQ(0, common::sampleCount({100, Nanoseconds{-5}}));
  EXPECT_EQ(0, common::sampleCount({100, kTick, 0}));
}

TEST(SquareWave, MadeInBlocksEqualsMadeWhole) {
  const SquareWave wave{200, 10 * kTick, 48'000, 8192, 5 * kMs};
  const std::vector<std::int16_t> whole = wholeTone(wave);
  std::vector<std::int16_t> blocks;
  std::vector<std::int16_t> block(480);  // the last block runs past the end
  for (std::int64_t first = 0; first < common::sampleCount(wave); first += 480) {
    common::squareWaveSamples(wave, first, block);
    blocks.insert(blocks.end(), block.begin(), block.end());
  }
  ASSERT_GE(blocks.size(), whole.size());
  const auto wholeEnd = blocks.begin() + static_cast<std::ptrdiff_t>(whole.size());
  EXPECT_EQ(whole, std::vector<std::int16_t>(blocks.begin(), wholeEnd));
  EXPECT_TRUE(std::all_of(wholeEnd, blocks.end(), [](std::int16_t v) { return v == 0; }))
      << "past the end";
}

TEST(SquareWave, TheLongestToneKeepsItsPitchToTheEnd) {
  // 65535 ticks are about an hour: 172.8 million samples. An integer pitch repeats every
  // second, so a block near the end equals the same block one second earlier.
  const SquareWave wave{100, 65535 * kTick, 48'000, 8192, 5 * kMs};
  const std::int64_t count = common::sampleCount(wave);
  EXPECT_EQ(172'839'561, count);  // 3600.824 s at 48 kHz
  std::vector<std::int16_t> late(960);
  std::vector<std::int16_t> earlier(960);
  common::squareWaveSamples(wave, count - 50'000, late);
  common::squareWaveSamples(wave, count - 50'000 - 48'000, earlier);
  EXPECT_EQ(earlier, late);
  EXPECT_NEAR(100, testsupport::measureWave(late).hz(48'000), 0.5);
}

}  // namespace
