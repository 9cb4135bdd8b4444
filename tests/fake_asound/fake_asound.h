#pragma once
// A stand-in for libasound, built as a shared object of its own that the sound card's tests
// load in its place: one playback device that plays at 48000 frames a second out of a buffer
// of 1200 frames, as a sound card would, and records what it was asked to do. Tests reach its
// state through fake_asound(), looked up in the same loaded object.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FakeAsound {
  enum class State { Closed, Prepared, Running, Underrun, Stopped };

  std::mutex mutex;

  // What the test sets.
  bool refuseOpen = false;
  std::int64_t failAfterFrames = -1;  // writes fail with EIO once this many frames are in
  bool stalled = false;               // the device plays nothing (a sound server that hangs)

  // What was asked.
  std::string name;
  int mode = -1;
  int format = -1;
  int access = -1;
  unsigned channels = 0;
  unsigned rate = 0;
  unsigned latency = 0;
  bool errorHandlerSet = false;
  std::vector<std::int16_t> written;  // every frame taken, in order
  int drops = 0;
  int recoveries = 0;
  int closes = 0;
  std::int64_t bufferedAtClose = -1;

  // The device.
  State state = State::Closed;
  std::int64_t capacity = 1200;
  double buffered = 0;
  std::chrono::steady_clock::time_point last{};

  void reset() {
    std::lock_guard lock(mutex);
    refuseOpen = false;
    failAfterFrames = -1;
    stalled = false;
    name.clear();
    mode = format = access = -1;
    channels = rate = latency = 0;
    errorHandlerSet = false;
    written.clear();
    drops = recoveries = closes = 0;
    bufferedAtClose = -1;
    state = State::Closed;
    buffered = 0;
  }
};

extern "C" FakeAsound* fake_asound();
