/*
 * Plays back a scripted session against a console and records what it produced. A script is either
 * lines, turned into bytes that a LineCooker reads, or keys, fed one by one to a LineEditor;
 * readLine and waitForKey take from the same script, so each goes on where the other stopped.
 * Output reaches the transcript through the screen's listener. Tones and beeps go into one list,
 * stamped with the fake clock's time and the transcript's length at that moment. All of this lives
 * in one State on the heap, whose parts refer to each other.
 */
#include "testing/fake_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/answers/answer_echo.h"
#include "common/answers/line_editor.h"
#include "common/answers/stream_input.h"
#include "common/screen/transcript.h"

namespace common {

// A time already reached leaves the clock and the count alone. From 100, sleeping until 150 adds
// 50 to waited_, while advance moves the clock without counting.
void FakeClock::sleepUntil(Nanoseconds when) {
  if (when > now_) {
    waited_ += when - now_;
    now_ = when;
  }
}

namespace {

class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size, bool&) override {
    // next_ never passes the end, so the subtraction cannot wrap; once all is read, n is 0, which
    // marks the end of input.
    const std::size_t n = std::min(size, bytes_.size() - next_);
    std::memcpy(buffer, bytes_.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace

// The speaker, the writer and the cooker hold references into this object, so it must stay at one
// address; moving a FakeDevice moves only the pointer to it.
struct FakeDevice::State {
  class RecordingSpeaker final : public Speaker {
   public:
    explicit RecordingSpeaker(State& state) : state_(state) {}
    void start(int hz, Nanoseconds duration) override {
      state_.sounds.push_back({SoundEvent::Kind::Tone, hz, duration, state_.clock.now(),
                               state_.transcript.size(), false});
    }
    void stop() override {
      // Searches from the newest event back, because beeps may have been recorded since the last
      // tone; with no tone, nothing changes.
      for (auto it = state_.sounds.rbegin(); it != state_.sounds.rend(); ++it) {
        if (it->kind == SoundEvent::Kind::Tone) {
          it->cutOff = true;
          return;
        }
      }
    }

   private:
    State& state_;
  };

  State(bool keyed, std::string bytes, std::vector<Key> keyScript)
      : keyMode(keyed), source(std::move(bytes)), keys(std::move(keyScript)) {
    screen.setListener(&writer);
  }

  void recordBeep() {
    sounds.push_back(
        {SoundEvent::Kind::Beep, 0, Nanoseconds{0}, clock.now(), transcript.size(), false});
  }

  LineInput typeLine() {
    editor.reset();
    // The edits are redrawn in silence; the transcript gets the finished answer once, as the
    // stream front end would have echoed it.
    screen.setListener(nullptr);
    AnswerEcho echo(screen);
    // Rewrites the final text from where the answer began, with the writer listening again: A, B,
    // backspace, C puts only AC in the transcript.
    auto finish = [&](LineInput::Status status) {
      echo.show(editor.text(), editor.text().size());
      screen.setListener(&writer);
      screen.setCursor(echo.startRow(), echo.startColumn());
      for (char c : editor.text()) screen.writeCell(static_cast<std::uint8_t>(c));
      return LineInput{status, editor.text()};
    };
    for (;;) {
      // A script that has run out gives EndOfInput for every further key, so the loop cannot wait
      // forever.
      const Key key = nextKey < keys.size() ? keys[nextKey++] : Key::of(Key::Kind::EndOfInput);
      switch (editor.feed(key)) {
        case LineEditor::Outcome::Editing:
          echo.show(editor.text(), editor.position());
          break;
        case LineEditor::Outcome::Refused:
          // The writer is silent during editing, so this beep's offset is where the answer will
          // begin in the transcript.
          recordBeep();
          break;
        case LineEditor::Outcome::Done:
          return finish(LineInput::Status::Line);
        case LineEditor::Outcome::Break:
          return finish(LineInput::Status::Break);
        case LineEditor::Outcome::EndOfInput:
          // The listener must come back on this path too, or later output would miss the
          // transcript.
          screen.setListener(&writer);
          return {LineInput::Status::EndOfInput, {}};
      }
    }
  }

  Screen screen;
  std::string transcript;
  std::vector<SoundEvent> sounds;
  FakeClock clock;
  RecordingSpeaker speaker{*this};
  TranscriptWriter writer{transcript, [this] { recordBeep(); }};
  bool breakRequested = false;

  bool keyMode;
  TextSource source;
  LineCooker cooker{source, [this] { recordBeep(); }};
  std::vector<Key> keys;
  std::size_t nextKey = 0;
  LineEditor editor;
};

FakeDevice FakeDevice::withLines(std::vector<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + '\n';
  return FakeDevice(std::make_unique<State>(false, std::move(bytes), std::vector<Key>{}));
}

FakeDevice FakeDevice::withKeys(std::vector<Key> keys) {
  return FakeDevice(std::make_unique<State>(true, std::string{}, std::move(keys)));
}

FakeDevice::FakeDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// State.
FakeDevice::FakeDevice(FakeDevice&&) noexcept = default;
FakeDevice::~FakeDevice() = default;

const std::string& FakeDevice::transcript() const { return state_->transcript; }
const std::vector<SoundEvent>& FakeDevice::sounds() const { return state_->sounds; }
FakeClock& FakeDevice::fakeClock() { return state_->clock; }
void FakeDevice::requestBreak() { state_->breakRequested = true; }
Screen& FakeDevice::screen() { return state_->screen; }

LineInput FakeDevice::readLine() {
  State& s = *state_;
  // A requested break uses up no input and is not cleared, so every later readLine reports it too.
  if (s.breakRequested) return {LineInput::Status::Break, {}};
  if (s.keyMode) return s.typeLine();
  return s.cooker.nextAnswer(s.screen);
}

bool FakeDevice::waitForKey() {
  State& s = *state_;
  if (s.keyMode) {
    if (s.nextKey >= s.keys.size()) return false;
    // The key is consumed either way; a scripted EndOfInput counts as no key.
    return s.keys[s.nextKey++].kind != Key::Kind::EndOfInput;
  }
  bool interrupted = false;
  return s.cooker.nextByte(interrupted).has_value();
}

// A script's keys are typed when they are asked for, so none is ever typed ahead.
void FakeDevice::discardTypeAhead() {}
void FakeDevice::beep() { state_->recordBeep(); }
bool FakeDevice::breakRequested() { return state_->breakRequested; }
Clock& FakeDevice::clock() { return state_->clock; }
Speaker& FakeDevice::speaker() { return state_->speaker; }

}  // namespace common
