// Tones through ALSA. libasound is loaded with dlopen, and only the handful of its calls that
// a tone needs are declared here, from its documented interface: a machine without it builds
// and runs the same and rings the bell instead.
//
// The device is opened once, at start-up, without blocking, with a short buffer so that a
// tone starts within a few tens of milliseconds. A worker thread makes the samples block by
// block and writes them; a tone asked for while one is written follows it. A cut-off drops
// what is buffered; at the end, a tone written whole is let play out its last milliseconds
// and one still being written is dropped, so nothing sounds after the program has gone.

#include "platform/posix/posix.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/tones/square_wave.h"
#include "platform/platform.h"

namespace platform {
namespace {

using common::Nanoseconds;
using common::sampleCount;
using common::Speaker;
using common::SquareWave;
using common::squareWaveSamples;

// libasound's PCM handle, opaque; its frame counts and enumerations as the C types they are.
struct Pcm;
using Frames = unsigned long;
using SignedFrames = long;
constexpr int kStreamPlayback = 0;
constexpr int kOpenNonBlocking = 1;
constexpr int kFormatS16LittleEndian = 2;
constexpr int kAccessReadWriteInterleaved = 3;
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                              const char* format, ...);

struct Alsa {
  int (*open)(Pcm** pcm, const char* name, int stream, int mode);
  int (*setParams)(Pcm* pcm, int format, int access, unsigned channels, unsigned rate,
                   int softResample, unsigned latencyMicroseconds);
  SignedFrames (*writei)(Pcm* pcm, const void* buffer, Frames frames);
  int (*wait)(Pcm* pcm, int timeoutMs);
  int (*recover)(Pcm* pcm, int error, int silent);
  int (*start)(Pcm* pcm);
  int (*drop)(Pcm* pcm);
  int (*prepare)(Pcm* pcm);
  int (*delay)(Pcm* pcm, SignedFrames* frames);
  int (*close)(Pcm* pcm);
  int (*setErrorHandler)(ErrorHandler handler);
};

template <typename Function>
bool lookUp(SharedLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.symbol(name));
  return function != nullptr;
}

std::optional<Alsa> loadAlsa(const char* libraryName) {
  std::string reason;  // a sound card that cannot be had only means the bell
  const std::unique_ptr<SharedLibrary> library = loadSharedLibrary(libraryName, reason);
  if (!library) return std::nullopt;
  Alsa a{};
  const bool complete =
      lookUp(*library, "snd_pcm_open", a.open) &&
      lookUp(*library, "snd_pcm_set_params", a.setParams) &&
      lookUp(*library, "snd_pcm_writei", a.writei) && lookUp(*library, "snd_pcm_wait", a.wait) &&
      lookUp(*library, "snd_pcm_recover", a.recover) &&
      lookUp(*library, "snd_pcm_start", a.start) && lookUp(*library, "snd_pcm_drop", a.drop) &&
      lookUp(*library, "snd_pcm_prepare", a.prepare) &&
      lookUp(*library, "snd_pcm_delay", a.delay) && lookUp(*library, "snd_pcm_close", a.close) &&
      lookUp(*library, "snd_lib_error_set_handler", a.setErrorHandler);
  if (!complete) return std::nullopt;
  return a;
}

// libasound reports its troubles on standard error, which is the user's screen here; a sound
// card that does not work only means the bell.
void quiet(const char*, int, const char*, int, const char*, ...) {}

constexpr int kRate = 48'000;
constexpr unsigned kLatencyMicroseconds = 25'000;
constexpr std::size_t kBlockFrames = 240;  // 5 ms
// A device that takes nothing for this long has stopped working.
constexpr int kWaitMs = 100;
constexpr int kStuckMs = 1'000;
// At the end, the last of a tone written whole may play for at most this long.
constexpr Nanoseconds kLongestTail{100'000'000};

class AlsaSpeaker final : public Speaker {
 public:
  AlsaSpeaker(const Alsa& alsa, Pcm* pcm) : alsa_(alsa), pcm_(pcm), worker_([this] { run(); }) {}
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      waiting_.clear();
      quit_ = true;
    }
    wake_.notify_one();
    worker_.join();
    alsa_.close(pcm_);
  }

  void start(int hz, Nanoseconds duration) override {
    {
      std::lock_guard lock(mutex_);
      if (failed_) {
        ++unplayed_;
        return;
      }
      waiting_.push_back({hz, duration});
    }
    wake_.notify_one();
  }

  void stop() override {
    {
      std::lock_guard lock(mutex_);
      waiting_.clear();
      ++cuts_;
    }
    wake_.notify_one();
  }

  bool failed() const override { return failed_; }
  int takeUnplayed() override { return unplayed_.exchange(0); }

 private:
  struct Tone {
    int hz;
    Nanoseconds duration;
  };
  enum class Outcome { Whole, Cut, Failed };

  void run() {
    // Signals are for the program's own thread, which hands the terminal back.
    sigset_t signals;
    sigfillset(&signals);
    for (const int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
      sigdelset(&signals, synchronous);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<std::int16_t> block(kBlockFrames);
    std::uint64_t seenCuts = 0;
    bool tail = false;  // the last tone was written whole and may still sound
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || cuts_ != seenCuts || !waiting_.empty(); });
      if (cuts_ != seenCuts) {
        seenCuts = cuts_;
        cutOff();
        tail = false;
      }
      if (quit_) break;
      if (waiting_.empty()) continue;
      const Tone tone = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      const Outcome outcome = play(tone, seenCuts, block);
      lock.lock();
      tail = outcome == Outcome::Whole;
      if (outcome == Outcome::Cut && quit_) cutOff();
      if (outcome == Outcome::Failed) {
        alsa_.drop(pcm_);
        // Those waiting were asked for while the device seemed to work: the owner sounds
        // them some other way.
        unplayed_ += static_cast<int>(waiting_.size());
        waiting_.clear();
        failed_ = true;
        return;
      }
    }
    lock.unlock();
    if (tail) letTailPlay();
  }

  bool interrupted(std::uint64_t seenCuts) const { return quit_ || cuts_ != seenCuts; }

  Outcome play(const Tone& tone, std::uint64_t seenCuts, std::vector<std::int16_t>& block) {
    const SquareWave wave{tone.hz, tone.duration, kRate};
    const std::int64_t count = sampleCount(wave);
    for (std::int64_t first = 0; first < count; first += static_cast<std::int64_t>(block.size())) {
      const auto frames = static_cast<std::size_t>(
          std::min<std::int64_t>(count - first, static_cast<std::int64_t>(block.size())));
      squareWaveSamples(wave, first, std::span(block.data(), frames));
      if (const Outcome outcome = write(block.data(), frames, seenCuts);
          outcome != Outcome::Whole) {
        return outcome;
      }
    }
    // A tone shorter than the buffer would otherwise wait for more samples to start.
    alsa_.start(pcm_);
    return Outcome::Whole;
  }

  Outcome write(const std::int16_t* samples, std::size_t frames, std::uint64_t seenCuts) {
    std::size_t done = 0;
    int idleMs = 0;
    while (done < frames) {
      if (interrupted(seenCuts)) return Outcome::Cut;
      SignedFrames result = alsa_.writei(pcm_, samples + done, frames - done);
      if (result > 0) {
        done += static_cast<std::size_t>(result);
        idleMs = 0;
        continue;
      }
      if (result == 0 || result == -EAGAIN) {
        const int ready = alsa_.wait(pcm_, kWaitMs);
        if (ready > 0) continue;
        if (ready == 0) {
          idleMs += kWaitMs;
          if (idleMs >= kStuckMs) return Outcome::Failed;
          continue;
        }
        result = ready;
      }
      // An underrun between tones, or a suspend, is recovered from; anything else is the end.
      if (alsa_.recover(pcm_, static_cast<int>(result), 1) < 0) return Outcome::Failed;
    }
    return Outcome::Whole;
  }

  void cutOff() {
    alsa_.drop(pcm_);
    alsa_.prepare(pcm_);
  }

  void letTailPlay() {
    Nanoseconds waited{0};
    while (waited < kLongestTail) {
      SignedFrames left = 0;
      if (alsa_.delay(pcm_, &left) < 0 || left <= 0) return;
      const Nanoseconds step =
          std::min(Nanoseconds{left * 1'000'000'000LL / kRate}, Nanoseconds{5'000'000});
      std::this_thread::sleep_for(step);
      waited += step;
    }
  }

  const Alsa alsa_;
  Pcm* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Tone> waiting_;
  std::atomic<bool> quit_{false};
  std::atomic<std::uint64_t> cuts_{0};
  std::atomic<bool> failed_{false};
  std::atomic<int> unplayed_{0};
  std::thread worker_;  // last: it starts at once and uses everything above
};

}  // namespace

std::unique_ptr<common::Speaker> openSoundCard(const char* library) {
  const std::optional<Alsa> alsa = loadAlsa(library);
  if (!alsa) return nullptr;
  alsa->setErrorHandler(quiet);
  Pcm* pcm = nullptr;
  if (alsa->open(&pcm, "default", kStreamPlayback, kOpenNonBlocking) < 0) return nullptr;
  if (alsa->setParams(pcm, kFormatS16LittleEndian, kAccessReadWriteInterleaved, 1, kRate, 1,
                      kLatencyMicroseconds) < 0) {
    alsa->close(pcm);
    return nullptr;
  }
  try {
    return std::make_unique<AlsaSpeaker>(*alsa, pcm);
  } catch (const std::system_error&) {
    // No thread for the tones (the user is at the limit of processes): the bell sounds them.
    alsa->close(pcm);
    return nullptr;
  }
}

std::unique_ptr<common::Speaker> openSoundCard() { return openSoundCard("libasound.so.2"); }

}  // namespace platform
