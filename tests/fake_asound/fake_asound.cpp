// The stand-in for libasound of fake_asound.h: the calls the sound card makes, with the
// same names and C types, over one paced playback device.

#include "tests/fake_asound/fake_asound.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

// Simulates playback with no thread of its own: each call that needs the fill level first works
// out from the steady clock how much has played since the last look. All calls share this one
// device and its mutex, and the pcm argument is never used to tell devices apart. Opening or
// preparing empties the buffer, writes fill it, and a full buffer or an explicit start sets it
// running. Once it runs dry, writes, waits and delay queries return -EPIPE until it is prepared
// again.
FakeAsound device;
char handle;  // what the opened device's pointer points at

constexpr double kFramesPerSecond = 48'000;
constexpr std::int64_t kPeriod = 240;

using Clock = std::chrono::steady_clock;

// Plays what the time since the last look lets play; an empty buffer while running is an
// underrun, as on a real card.
void advance() {
  // The caller must hold the mutex. At 48000 frames a second, 5 ms since the last look takes 240
  // frames out of the buffer.
  const Clock::time_point now = Clock::now();
  if (device.state == FakeAsound::State::Running && !device.stalled) {
    const double seconds = std::chrono::duration<double>(now - device.last).count();
    const double played = seconds * kFramesPerSecond;
    device.buffered = std::max(0.0, device.buffered - played);
    // The clamp above yields exactly 0 when the buffer runs dry, so comparing a double for
    // equality works here.
    if (device.buffered == 0) device.state = FakeAsound::State::Underrun;
  }
  // Moves on even while stalled or not running, so that time is not played in one go later.
  device.last = now;
}

// Rounds a partly played frame up, so it still takes a whole place: with 960.5 frames buffered,
// 239 of 1200 are free.
std::int64_t room() { return device.capacity - static_cast<std::int64_t>(device.buffered + 0.999); }

}  // namespace

extern "C" {

FakeAsound* fake_asound() { return &device; }

int snd_pcm_open(void** pcm, const char* name, int, int mode) {
  std::lock_guard lock(device.mutex);
  device.name = name;
  device.mode = mode;
  if (device.refuseOpen) return -ENOENT;
  device.state = FakeAsound::State::Prepared;
  device.buffered = 0;
  *pcm = &handle;
  return 0;
}

int snd_pcm_set_params(void*, int format, int access, unsigned channels, unsigned rate, int,
                       unsigned latency) {
  std::lock_guard lock(device.mutex);
  device.format = format;
  device.access = access;
  device.channels = channels;
  device.rate = rate;
  device.latency = latency;
  return 0;
}

long snd_pcm_writei(void*, const void* buffer, unsigned long frames) {
  std::lock_guard lock(device.mutex);
  advance();
  if (device.state == FakeAsound::State::Underrun) return -EPIPE;
  if (device.state != FakeAsound::State::Prepared && device.state != FakeAsound::State::Running) {
    return -EBADFD;
  }
  // Looks only at what earlier writes brought in, so a write that begins below the limit may pass
  // it.
  if (device.failAfterFrames >= 0 &&
      static_cast<std::int64_t>(device.written.size()) >= device.failAfterFrames) {
    return -EIO;
  }
  // A write may be taken in part: with 1000 frames buffered, another 1000 yields 200. One sample
  // counts as one frame.
  const auto take = std::min<std::int64_t>(static_cast<std::int64_t>(frames), room());
  if (take <= 0) return -EAGAIN;
  const auto* samples = static_cast<const std::int16_t*>(buffer);
  device.written.insert(device.written.end(), samples, samples + take);
  device.buffered += static_cast<double>(take);
  // Playing starts once the buffer is full, as the default start threshold has it.
  if (device.state == FakeAsound::State::Prepared && room() == 0) {
    device.state = FakeAsound::State::Running;
    device.last = Clock::now();
  }
  return static_cast<long>(take);
}

int snd_pcm_wait(void*, int timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      std::lock_guard lock(device.mutex);
      advance();
      if (device.state == FakeAsound::State::Underrun) return -EPIPE;
      // A device that is not running counts as ready at once, since its buffer would not drain
      // however long the wait.
      if (room() >= kPeriod || device.state != FakeAsound::State::Running) return 1;
    }
    if (Clock::now() >= end) return 0;
    // The lock is released before sleeping, so other threads can use the device meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int snd_pcm_prepare(void*) {
  std::lock_guard lock(device.mutex);
  device.state = FakeAsound::State::Prepared;
  device.buffered = 0;
  return 0;
}

int snd_pcm_recover(void* pcm, int error, int) {
  {
    std::lock_guard lock(device.mutex);
    ++device.recoveries;
  }
  // The mutex is not recursive and snd_pcm_prepare locks it too, hence the inner scope above.
  if (error == -EPIPE) return snd_pcm_prepare(pcm);
  return error;
}

int snd_pcm_start(void*) {
  std::lock_guard lock(device.mutex);
  if (device.state != FakeAsound::State::Prepared || device.buffered == 0) return -EBADFD;
  device.state = FakeAsound::State::Running;
  device.last = Clock::now();
  return 0;
}

int snd_pcm_drop(void*) {
  std::lock_guard lock(device.mutex);
  ++device.drops;
  device.buffered = 0;
  device.state = FakeAsound::State::Stopped;
  return 0;
}

int snd_pcm_delay(void*, long* frames) {
  std::lock_guard lock(device.mutex);
  advance();
  if (device.state == FakeAsound::State::Underrun) return -EPIPE;
  *frames = static_cast<long>(device.buffered);
  return 0;
}

int snd_pcm_close(void*) {
  std::lock_guard lock(device.mutex);
  // Brings the fill level up to date, so bufferedAtClose holds what was still unplayed; after a
  // drop it is 0.
  advance();
  ++device.closes;
  device.bufferedAtClose = static_cast<std::int64_t>(device.buffered);
  device.state = FakeAsound::State::Closed;
  return 0;
}

int snd_lib_error_set_handler(void*) {
  std::lock_guard lock(device.mutex);
  device.errorHandlerSet = true;
  return 0;
}

}  // extern "C"
