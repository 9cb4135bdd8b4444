// The sound card's speaker over a stand-in for libasound that plays in real time: what it
// opens, the tones written whole and in turn, an underrun between tones, a cut-off, the end
// in the middle of a tone, and the two ways a device stops working.

#include "platform/posix/posix.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "common/tones/square_wave.h"
#include "tests/fake_asound/fake_asound.h"

namespace {

using common::kTick;
using common::Nanoseconds;
using common::Speaker;

std::vector<std::int16_t> samplesOf(int hz, Nanoseconds duration) {
  const common::SquareWave wave{hz, duration, 48'000};
  std::vector<std::int16_t> samples(static_cast<std::size_t>(common::sampleCount(wave)));
  common::squareWaveSamples(wave, 0, samples);
  return samples;
}

class SoundCard : public testing::Test {
 protected:
  void SetUp() override {
    void* library = ::dlopen(CENSUS_FAKE_ASOUND, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << ::dlerror();
    fake = reinterpret_cast<FakeAsound* (*)()>(::dlsym(library, "fake_asound"))();
    fake->reset();
  }

  static std::unique_ptr<Speaker> open() { return platform::openSoundCard(CENSUS_FAKE_ASOUND); }

  // Polls until `done` holds, for a few seconds at the most.
  template <typename Condition>
  bool eventually(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(fake->mutex);
        if (done()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::vector<std::int16_t> written() {
    std::lock_guard lock(fake->mutex);
    return fake->written;
  }

  FakeAsound* fake = nullptr;
};

TEST_F(SoundCard, OpensTheDefaultDeviceWithoutBlockingAndQuietly) {
  const std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  EXPECT_EQ("default", fake->name);
  EXPECT_EQ(1, fake->mode) << "non-blocking";
  EXPECT_EQ(2, fake->format) << "signed 16-bit little-endian";
  EXPECT_EQ(3, fake->access) << "interleaved writes";
  EXPECT_EQ(1u, fake->channels);
  EXPECT_EQ(48'000u, fake->rate);
  EXPECT_LE(fake->latency, 30'000u) << "a tone starts within about 30 ms";
  EXPECT_TRUE(fake->errorHandlerSet) << "the library's messages would land on the screen";
  EXPECT_FALSE(speaker->failed());
}

TEST_F(SoundCard, NoLibraryNoCallsOrNoDeviceIsNoSpeaker) {
  EXPECT_EQ(nullptr, platform::openSoundCard("/nonexistent/libasound.so.2"));
  EXPECT_EQ(nullptr, platform::openSoundCard("libm.so.6")) << "a library without the calls";
  fake->refuseOpen = true;
  EXPECT_EQ(nullptr, open());
}

TEST_F(SoundCard, NoThreadForTheTonesIsNoSpeaker) {
  // A user at the limit of processes gets no thread for the tones: the bell then sounds
  // them, and the device that was opened is closed again. The limit is tried in a child,
  // as a user the limit binds (root passes it by).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    try {
      if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
      const rlimit none{0, 0};
      if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
      const std::unique_ptr<Speaker> speaker = open();
      if (speaker != nullptr) status = 1;
      if (fake->closes != 1) status = 2;
    } catch (...) {
      status = 4;  // the failure escaped: the program would end there and then
    }
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: a speaker anyway, 2: the device left open, "
                                       "3: the limit could not be set, 4: an exception";
}

TEST_F(SoundCard, PlaysEachToneWholeAndInTurnAndLetsTheLastPlayOut) {
  std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, 2 * kTick);
  speaker->start(200, 2 * kTick);
  std::vector<std::int16_t> expected = samplesOf(100, 2 * kTick);
  const std::vector<std::int16_t> second = samplesOf(200, 2 * kTick);
  expected.insert(expected.end(), second.begin(), second.end());
  ASSERT_TRUE(eventually([&] { return fake->written.size() >= expected.size(); }));
  EXPECT_EQ(expected, written());
  speaker.reset();
  EXPECT_EQ(0, fake->drops);
  EXPECT_EQ(1, fake->closes);
  EXPECT_EQ(0, fake->bufferedAtClose) << "a tone written whole sounds to its end";
}

TEST_F(SoundCard, ToneShorterThanTheBufferStillPlays) {
  // 10 ms are 480 frames, fewer than the buffer holds, so the device would wait for more.
  std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, Nanoseconds{10'000'000});
  ASSERT_TRUE(eventually([&] { return fake->written.size() == 480; }));
  speaker.reset();
  EXPECT_EQ(0, fake->bufferedAtClose);
}

TEST_F(SoundCard, ToneAfterTheBufferRanDryStartsAgain) {
  const std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, kTick);
  const std::size_t first = samplesOf(100, kTick).size();
  ASSERT_TRUE(eventually([&] { return fake->written.size() == first; }));
  // The last 25 ms in the buffer play, then the device runs dry.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  speaker->start(200, kTick);
  ASSERT_TRUE(eventually([&] { return fake->written.size() == 2 * first; }));
  EXPECT_GE(fake->recoveries, 1);
  EXPECT_FALSE(speaker->failed());
}

TEST_F(SoundCard, StopCutsOffWhatSoundsAndTheNextTonePlays) {
  const std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, 20 * kTick);
  ASSERT_TRUE(eventually([&] { return fake->written.size() >= 1200; }));
  speaker->stop();
  ASSERT_TRUE(eventually([&] { return fake->drops == 1; }));
  const std::size_t cut = written().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(cut, written().size()) << "nothing more of the cut tone";
  EXPECT_LT(cut, samplesOf(100, 20 * kTick).size());

  speaker->start(200, kTick);
  const std::size_t next = samplesOf(200, kTick).size();
  ASSERT_TRUE(eventually([&] { return fake->written.size() == cut + next; }));
  EXPECT_FALSE(speaker->failed());
}

TEST_F(SoundCard, EndInTheMiddleOfAToneCutsItOff) {
  std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, 20 * kTick);
  ASSERT_TRUE(eventually([&] { return fake->written.size() >= 1200; }));
  speaker.reset();
  EXPECT_EQ(1, fake->drops);
  EXPECT_EQ(1, fake->closes);
  EXPECT_LT(written().size(), samplesOf(100, 20 * kTick).size());
}

struct FailureCase {
  const char* name;
  std::int64_t failAfterFrames;
  bool stalled;
};

class SoundCardFailure : public SoundCard, public testing::WithParamInterface<FailureCase> {};

TEST_P(SoundCardFailure, DeviceThatStopsWorkingIsAFailureForTheRestOfTheRun) {
  fake->failAfterFrames = GetParam().failAfterFrames;
  fake->stalled = GetParam().stalled;
  std::unique_ptr<Speaker> speaker = open();
  ASSERT_NE(nullptr, speaker);
  speaker->start(100, 10 * kTick);
  // Asked for while the device still seemed to work: it waits behind the first and is
  // never played, which its owner is told so that the bell can sound it.
  speaker->start(200, 10 * kTick);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!speaker->failed() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(speaker->failed());
  EXPECT_EQ(1, speaker->takeUnplayed());
  EXPECT_EQ(0, speaker->takeUnplayed()) << "each is told once";
  const std::size_t before = written().size();
  speaker->start(200, 10 * kTick);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(before, written().size()) << "a failed device is left alone";
  EXPECT_EQ(1, speaker->takeUnplayed()) << "a tone given to a failed device is not played";
  speaker.reset();
  EXPECT_EQ(1, fake->closes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tones, SoundCardFailure,
    testing::Values(FailureCase{"WriteError", 2400, false},
                    // A device that takes nothing for a second has stopped working.
                    FailureCase{"Stalled", -1, true}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
