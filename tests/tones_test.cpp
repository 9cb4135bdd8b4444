// Tone timing on a fake clock: a tone never pauses the program, a second tone waits for the
// first, a tone still sounding at the end is cut off, and the stream front end is silent.

#include "common/tones/tones.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "testing/fake_device.h"

namespace {

using common::FakeClock;
using common::kTick;
using common::Nanoseconds;
using common::Tones;

// The tests run Tones against a fake clock and a speaker that only writes down its calls, so waits
// and start times compare exactly. Speaker and Tones share one clock: when Tones waits, the time
// stamped on the next start moves with it. clock.waited() counts only that waiting, not the time a
// test passes with advance().
struct Started {
  int hz;
  Nanoseconds duration;
  Nanoseconds at;
  bool operator==(const Started&) const = default;
};

class RecordingSpeaker final : public common::Speaker {
 public:
  explicit RecordingSpeaker(common::Clock& clock) : clock_(clock) {}
  void start(int hz, Nanoseconds duration) override {
    // The time is read when the call arrives, after any wait in Tones, so a delayed tone is
    // stamped with its real start.
    started.push_back({hz, duration, clock_.now()});
  }
  void stop() override { stops.push_back(clock_.now()); }

  std::vector<Started> started;
  std::vector<Nanoseconds> stops;

 private:
  common::Clock& clock_;
};

class TonesTest : public testing::Test {
 protected:
  // Must stay the first member: members are built in declaration order, and the two below are
  // constructed from it.
  FakeClock clock;
  RecordingSpeaker speaker{clock};
  Tones tones{clock, speaker};
};

TEST_F(TonesTest, OneToneStartsAndReturnsAtOnce) {
  tones.tone(100, 10);
  EXPECT_EQ(Nanoseconds{0}, clock.waited());
  EXPECT_EQ((std::vector<Started>{{100, 10 * kTick, Nanoseconds{0}}}), speaker.started);
  // 10 ticks of 1/18.2 second are about 549 ms.
  EXPECT_NEAR(549.45, static_cast<double>(speaker.started[0].duration.count()) / 1e6, 0.01);
}

TEST_F(TonesTest, TwoTonesBackToBackSoundOneAfterTheOther) {
  tones.tone(200, 10);
  tones.tone(100, 20);
  // Only the first tone's 10 ticks are waited out; the second call returns without waiting for its
  // own 20.
  EXPECT_EQ(10 * kTick, clock.waited());
  EXPECT_EQ(
      (std::vector<Started>{{200, 10 * kTick, Nanoseconds{0}}, {100, 20 * kTick, 10 * kTick}}),
      speaker.started);
  // A third waits for the second, which ends 30 ticks in.
  tones.tone(100, 10);
  EXPECT_EQ(30 * kTick, speaker.started[2].at);
}

struct GapCase {
  Nanoseconds gap;   // time the program spent between the calls
  Nanoseconds wait;  // how long the second call waits
};

class ToneGaps : public testing::TestWithParam<GapCase> {};

TEST_P(ToneGaps, SecondToneWaitsOnlyForWhatIsLeft) {
  FakeClock clock;
  RecordingSpeaker speaker(clock);
  Tones tones(clock, speaker);
  tones.tone(100, 10);
  clock.advance(GetParam().gap);
  tones.tone(100, 10);
  // With a gap of 4 ticks, 6 of the first tone's 10 are left to wait.
  EXPECT_EQ(GetParam().wait, clock.waited());
  ASSERT_EQ(2u, speaker.started.size());
  // After a gap of 25 ticks the tone starts at 25, not at 10 where the first one ended.
  EXPECT_EQ(GetParam().gap + GetParam().wait, speaker.started[1].at);
}

// One nanosecond before the end still costs a wait of that length, while a call exactly at the end
// costs none.
constexpr Nanoseconds kNs{1};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tones, ToneGaps,
                         testing::Values(GapCase{Nanoseconds{0}, 10 * kTick},
                                         GapCase{4 * kTick, 6 * kTick},
                                         GapCase{10 * kTick - kNs, kNs},
                                         GapCase{10 * kTick, Nanoseconds{0}},
                                         GapCase{25 * kTick, Nanoseconds{0}}));
// clang-format on

TEST_F(TonesTest, CutOffStopsOnlyASoundingTone) {
  tones.tone(100, 10);
  clock.advance(3 * kTick);
  tones.cutOff();
  EXPECT_EQ(std::vector<Nanoseconds>{3 * kTick}, speaker.stops);
  tones.cutOff();  // nothing sounds any more
  EXPECT_EQ(1u, speaker.stops.size());

  tones.tone(100, 10);
  // Exactly the tone's length, so the instant of its end already counts as silent.
  clock.advance(10 * kTick);  // ended by itself
  tones.cutOff();
  EXPECT_EQ(1u, speaker.stops.size());
}

TEST_F(TonesTest, AToneAfterACutOffDoesNotWait) {
  tones.tone(100, 20);
  // The cut-off also drops the remaining 20 ticks, which the next call would otherwise wait out.
  tones.cutOff();
  tones.tone(100, 10);
  EXPECT_EQ(Nanoseconds{0}, clock.waited());
}

TEST_F(TonesTest, DurationsThatAreNotPositiveSoundNothing) {
  // NaN compares false with everything, so a plain "ticks <= 0" test would let it through.
  for (double ticks : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
    tones.tone(100, ticks);
  }
  EXPECT_TRUE(speaker.started.empty());
  EXPECT_EQ(Nanoseconds{0}, clock.waited());
}

TEST_F(TonesTest, EndlessDurationIsBounded) {
  tones.tone(100, std::numeric_limits<double>::infinity());
  ASSERT_EQ(1u, speaker.started.size());
  // Infinity has no integer count of nanoseconds, so the length is capped at 65535 ticks, about an
  // hour at 18.2 per second.
  EXPECT_EQ(65535 * kTick, speaker.started[0].duration);
}

TEST(TonesSilent, NoTimingNeitherSoundsNorWaits) {
  FakeClock clock;
  RecordingSpeaker speaker(clock);
  Tones tones(clock, speaker, Tones::Timing::None);
  tones.tone(100, 10);
  tones.tone(100, 20);
  // Even after two calls there is nothing to stop, so the speaker gets no call at all.
  tones.cutOff();
  EXPECT_TRUE(speaker.started.empty());
  EXPECT_TRUE(speaker.stops.empty());
  EXPECT_EQ(Nanoseconds{0}, clock.waited());
}

TEST(TonesFake, FakeDeviceRecordsTonesAndTheirCutOff) {
  common::FakeDevice device = common::FakeDevice::withLines({});
  Tones tones(device.clock(), device.speaker(), device.toneTiming());
  tones.tone(200, 10);
  tones.tone(100, 10);
  tones.cutOff();
  const auto& sounds = device.sounds();
  ASSERT_EQ(2u, sounds.size());
  EXPECT_EQ(10 * kTick, sounds[1].start);
  // The second call waited until the first tone had ended, so the cut-off marks only the last one.
  EXPECT_FALSE(sounds[0].cutOff);
  EXPECT_TRUE(sounds[1].cutOff);
}

}  // namespace
