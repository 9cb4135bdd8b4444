// Tones through the sound card on Windows: the square wave of the tones written to the
// system's wave output, block by block, from a worker thread, so that a tone returns at
// once and lasts as long as it should however long that is.
//
// The speaker call of the old machines took a frequency and a duration and could not be
// cut short; Beep() is the same today, which is why the tones go out as a wave instead:
// waveOutReset() stops a tone at once when the program ends.
//
// Only the system's own threading calls are used here, so that the file builds with
// either threading model of the compiler.

#include <windows.h>
// The wave output needs the types of windows.h before it.
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "common/tones/square_wave.h"
#include "platform/platform.h"

namespace platform {
namespace {

using common::Nanoseconds;

constexpr int kRate = 48'000;
// Four blocks of 20 ms in the device: a tone starts within about one block of the call, and
// the thread has 60 ms to make the next block before the sound runs dry.
constexpr std::size_t kBlockSamples = 960;
constexpr std::size_t kBlocks = 4;

class WaveSpeaker final : public common::Speaker {
 public:
  static std::unique_ptr<WaveSpeaker> open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    const HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (done == nullptr) return nullptr;
    HWAVEOUT device = nullptr;
    // The device signals `done` each time it has played a block.
    if (::waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                      CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      ::CloseHandle(done);
      return nullptr;
    }
    auto speaker = std::unique_ptr<WaveSpeaker>(new WaveSpeaker(device, done));
    if (!speaker->startWorker()) return nullptr;
    return speaker;
  }

  ~WaveSpeaker() override {
    if (worker_ != nullptr) {
      {
        Locked locked(lock_);
        waiting_.clear();
        quit_ = true;
      }
      ::SetEvent(done_);
      ::WaitForSingleObject(worker_, INFINITE);
      ::CloseHandle(worker_);
    }
    ::waveOutReset(device_);
    for (Block& block : blocks_) {
      if (block.prepared) ::waveOutUnprepareHeader(device_, &block.header, sizeof block.header);
    }
    ::waveOutClose(device_);
    ::CloseHandle(done_);
    ::DeleteCriticalSection(&lock_);
  }

  void start(int hz, Nanoseconds duration) override {
    {
      Locked locked(lock_);
      if (failed_) {
        ++unplayed_;
        return;
      }
      waiting_.push_back(common::SquareWave{hz, duration, kRate});
    }
    ::SetEvent(done_);
  }

  void stop() override {
    Locked locked(lock_);
    waiting_.clear();
    playing_.reset();
    ::waveOutReset(device_);  // every block comes back as done
  }

  bool failed() const override { return failed_; }
  int takeUnplayed() override { return unplayed_.exchange(0); }

 private:
  struct Block {
    WAVEHDR header{};
    std::array<std::int16_t, kBlockSamples> samples{};
    bool prepared = false;
  };
  struct Playing {
    common::SquareWave wave;
    std::int64_t next = 0;
    std::int64_t count = 0;
  };
  struct Locked {
    explicit Locked(CRITICAL_SECTION& section) : section_(section) {
      ::EnterCriticalSection(&section_);
    }
    ~Locked() { ::LeaveCriticalSection(&section_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    CRITICAL_SECTION& section_;
  };

  WaveSpeaker(HWAVEOUT device, HANDLE done) : device_(device), done_(done) {
    ::InitializeCriticalSection(&lock_);
  }

  bool startWorker() {
    worker_ = ::CreateThread(nullptr, 0, &WaveSpeaker::runWorker, this, 0, nullptr);
    return worker_ != nullptr;
  }

  static DWORD WINAPI runWorker(void* self) {
    static_cast<WaveSpeaker*>(self)->run();
    return 0;
  }

  void run() {
    for (;;) {
      ::WaitForSingleObject(done_, INFINITE);
      Locked locked(lock_);
      if (quit_) return;
      if (!fill()) {
        // Those waiting were asked for while the device seemed to work: the owner sounds
        // them some other way.
        unplayed_ += static_cast<int>(waiting_.size());
        failed_ = true;
        waiting_.clear();
        playing_.reset();
        ::waveOutReset(device_);
        return;
      }
    }
  }

  // Gives every block the device has finished with the next samples; false when the
  // device refuses them. A tone asked for while one plays follows it.
  bool fill() {
    for (Block& block : blocks_) {
      if (block.prepared && (block.header.dwFlags & WHDR_DONE) == 0) continue;  // still playing
      if (!nextTone()) return true;
      const std::int64_t left = playing_->count - playing_->next;
      const auto samples = static_cast<std::size_t>(left < static_cast<std::int64_t>(kBlockSamples)
                                                        ? left
                                                        : static_cast<std::int64_t>(kBlockSamples));
      common::squareWaveSamples(playing_->wave, playing_->next,
                                std::span(block.samples.data(), samples));
      playing_->next += static_cast<std::int64_t>(samples);
      if (block.prepared) {
        ::waveOutUnprepareHeader(device_, &block.header, sizeof block.header);
        block.prepared = false;
      }
      block.header = WAVEHDR{};
      block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
      block.header.dwBufferLength = static_cast<DWORD>(samples * sizeof(std::int16_t));
      if (::waveOutPrepareHeader(device_, &block.header, sizeof block.header) != MMSYSERR_NOERROR) {
        return false;
      }
      block.prepared = true;
      if (::waveOutWrite(device_, &block.header, sizeof block.header) != MMSYSERR_NOERROR) {
        return false;
      }
    }
    return true;
  }

  // The tone with samples still to make, if any.
  bool nextTone() {
    while (!playing_ || playing_->next >= playing_->count) {
      playing_.reset();
      if (waiting_.empty()) return false;
      const common::SquareWave wave = waiting_.front();
      waiting_.pop_front();
      playing_ = Playing{wave, 0, common::sampleCount(wave)};
    }
    return true;
  }

  HWAVEOUT device_;
  HANDLE done_;  // the device's signal, and ours for a new tone or the end
  HANDLE worker_ = nullptr;
  CRITICAL_SECTION lock_;
  std::deque<common::SquareWave> waiting_;
  std::optional<Playing> playing_;
  std::array<Block, kBlocks> blocks_{};
  bool quit_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<int> unplayed_{0};  // tones taken and never played, since the owner last looked
};

}  // namespace

std::unique_ptr<common::Speaker> openSoundCard() { return WaveSpeaker::open(); }

}  // namespace platform
