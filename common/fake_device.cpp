/*
 * Runs a console device on memory alone. One heap-allocated State holds the screen, transcript,
 * sounds, clock and break flag, and the accessors hand out references into it. readLine and
 * waitForKey report the end of input at once.
 */
#include "common/fake_device.h"

namespace common {

// Jumps instead of blocking: from 100, a sleep until 250 sets now_ to 250 and adds 150 to waited_;
// a time already reached changes neither.
void FakeClock::sleepUntil(Nanoseconds when) {
  if (when > now_) {
    waited_ += when - now_;
    now_ = when;
  }
}

struct FakeDevice::State {
  Screen screen;
  std::string transcript;
  std::vector<SoundEvent> sounds;
  FakeClock clock;
  bool breakRequested = false;
  struct NoSpeaker final : Speaker {
    void start(int, Nanoseconds) override {}
    void stop() override {}
  } speaker;
};

FakeDevice FakeDevice::withLines(std::vector<std::string>) {
  return FakeDevice(std::make_unique<State>());
}
FakeDevice FakeDevice::withKeys(std::vector<Key>) { return FakeDevice(std::make_unique<State>()); }
FakeDevice::FakeDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}
// A move passes on the State pointer, so references taken earlier stay valid; the moved-from
// device has no State, and its accessors must not be called.
FakeDevice::FakeDevice(FakeDevice&&) noexcept = default;
FakeDevice::~FakeDevice() = default;
const std::string& FakeDevice::transcript() const { return state_->transcript; }
const std::vector<SoundEvent>& FakeDevice::sounds() const { return state_->sounds; }
FakeClock& FakeDevice::fakeClock() { return state_->clock; }
void FakeDevice::requestBreak() { state_->breakRequested = true; }
Screen& FakeDevice::screen() { return state_->screen; }
LineInput FakeDevice::readLine() { return {LineInput::Status::EndOfInput, {}}; }
bool FakeDevice::waitForKey() { return false; }
void FakeDevice::discardTypeAhead() {}
void FakeDevice::beep() {}
bool FakeDevice::breakRequested() { return state_->breakRequested; }
Clock& FakeDevice::clock() { return state_->clock; }
Speaker& FakeDevice::speaker() { return state_->speaker; }

}  // namespace common
