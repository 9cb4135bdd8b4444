#include "common/console/terminal_front_end.h"

#include <algorithm>

namespace common {
namespace {

bool blank(std::uint8_t byte) { return byte == 0 || byte == ' '; }

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<TerminalPort> port, Clock& clock,
                                   ToneOutput output, std::unique_ptr<Speaker> soundCard)
    : port_(std::move(port)), clock_(clock), output_(output), soundCard_(std::move(soundCard)) {
  port_->write(TerminalPainter::startSequence());
  screen_.setListener(this);
  lastRefresh_ = clock_.now() - kRefreshInterval;  // the first output shows at once
}

TerminalFrontEnd::~TerminalFrontEnd() { restore(); }

int TerminalFrontEnd::promptRow(const Screen& screen) {
  int lastUsed = 0;
  for (int r = Screen::kRows; r >= 1 && lastUsed == 0; --r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      if (!blank(screen.cell(r, c))) {
        lastUsed = r;
        break;
      }
    }
  }
  // A cursor in column 1 of an empty row stands where the next line begins; a cursor
  // further right has written blanks on its row.
  const int cursorRow = screen.column() > 1 ? screen.row() + 1 : screen.row();
  return std::max(lastUsed + 1, cursorRow);
}

void TerminalFrontEnd::refresh() {
  if (restored_) return;
  // Tones that a sound card took and then failed to play ring the bell late rather than
  // not at all.
  if (soundCard_ && soundCard_->takeUnplayed() > 0) bellPending_ = true;
  const CursorShape shape =
      editing_ && editor_.insertMode() ? CursorShape::Block : CursorShape::Underline;
  const std::string frame = painter_.frame(screen_, shape, port_->size(), bellPending_);
  bellPending_ = false;
  lastRefresh_ = clock_.now();
  if (!frame.empty()) port_->write(frame);
  const int row = painter_.showingNotice()
                      ? static_cast<int>(TerminalPainter::noticeLines({}).size()) + 1
                      : promptRow(screen_);
  if (row != releaseRow_) {
    releaseRow_ = row;
    port_->prepareRelease(TerminalPainter::restoreSequence(row));
  }
}

void TerminalFrontEnd::refreshSoon() {
  if (clock_.now() - lastRefresh_ < kRefreshInterval) return;
  collectTypedAhead();
  refresh();
}

// While the program prints with no key awaited (a long walk), what was typed meanwhile is
// looked at with each frame: Ctrl+C ends the program as it does while an answer is typed,
// and every other key waits for the next question.
void TerminalFrontEnd::collectTypedAhead() {
  if (ended_ || restored_) return;
  const TerminalPort::Input input = port_->read(0);
  switch (input.kind) {
    case TerminalPort::Input::Kind::Bytes:
      takeTypedAhead(decoder_.feed(input.bytes));
      break;
    case TerminalPort::Input::Kind::Keys:
      takeTypedAhead(input.keys);
      break;
    case TerminalPort::Input::Kind::Redraw:
      painter_.invalidate();
      break;
    case TerminalPort::Input::Kind::Interrupted:
      breakRequested_ = true;
      if (editing_) typedAhead_.push_front(Key::of(Key::Kind::Break));  // as in readMore()
      break;
    case TerminalPort::Input::Kind::Ended:
      ended_ = true;
      break;
    case TerminalPort::Input::Kind::Timeout:
      break;  // a sequence begun stays pending: its Escape is told by the next real wait
  }
}

void TerminalFrontEnd::takeTypedAhead(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // While an answer is typed (its echo is output too), Ctrl+C is the editor's key, in its
    // place among the others.
    if (key.kind == Key::Kind::Suspend && !editing_) {
      suspend();
    } else if (key.kind == Key::Kind::Break && !editing_) {
      breakRequested_ = true;
    } else {
      typedAhead_.push_back(key);
    }
  }
}

void TerminalFrontEnd::ringBell() {
  bellPending_ = true;
  refresh();
}

void TerminalFrontEnd::cellWritten(std::uint8_t) { refreshSoon(); }
void TerminalFrontEnd::movedDown() { refreshSoon(); }
void TerminalFrontEnd::cleared() { refreshSoon(); }

// Beeps go out with the next frame: a run of them (a name full of code 7, a long paste
// into a full answer) is one BEL per frame, not a write for each.
void TerminalFrontEnd::beeped() {
  bellPending_ = true;
  refreshSoon();
}
void TerminalFrontEnd::beep() {
  bellPending_ = true;
  refreshSoon();
}

// Ctrl+Z stops the program where it stands, as a terminal program is stopped from the
// keyboard; the screen is drawn whole again when it goes on (fg).
void TerminalFrontEnd::suspend() {
  refresh();
  port_->suspend();
  painter_.invalidate();
  refresh();
}

bool TerminalFrontEnd::readMore() {
  if (ended_) return false;
  TerminalPort::Input input = port_->read(decoder_.pending() ? KeyDecoder::kEscapeWaitMs : -1);
  switch (input.kind) {
    case TerminalPort::Input::Kind::Bytes:
      for (const Key& key : decoder_.feed(input.bytes)) typedAhead_.push_back(key);
      return true;
    case TerminalPort::Input::Kind::Keys:
      typedAhead_.insert(typedAhead_.end(), input.keys.begin(), input.keys.end());
      return true;
    case TerminalPort::Input::Kind::Timeout:
      for (const Key& key : decoder_.timeout()) typedAhead_.push_back(key);
      return true;
    case TerminalPort::Input::Kind::Redraw:
      painter_.invalidate();
      return true;
    case TerminalPort::Input::Kind::Interrupted:
      // SIGINT from outside acts as Ctrl+C typed now, ahead of anything typed before it.
      breakRequested_ = true;
      typedAhead_.push_front(Key::of(Key::Kind::Break));
      return true;
    case TerminalPort::Input::Kind::Ended:
      // A sequence cut off by the end still counts for what it was.
      for (const Key& key : decoder_.timeout()) typedAhead_.push_back(key);
      ended_ = true;
      return !typedAhead_.empty();
  }
  return false;
}

// Ctrl+Z among the keys stops the program when its turn comes, once the keys before it
// have been answered and shown.
Key TerminalFrontEnd::nextKey() {
  for (;;) {
    while (typedAhead_.empty()) {
      refresh();  // the user sees everything before the program waits
      if (!readMore() && typedAhead_.empty()) return Key::of(Key::Kind::EndOfInput);
    }
    const Key key = typedAhead_.front();
    typedAhead_.pop_front();
    if (key.kind != Key::Kind::Suspend) return key;
    suspend();
  }
}

LineInput TerminalFrontEnd::readLine() {
  editor_.reset();
  AnswerEcho echo(screen_);
  editing_ = true;
  for (;;) {
    switch (editor_.feed(nextKey())) {
      case LineEditor::Outcome::Editing:
        echo.show(editor_.text(), editor_.position());
        break;
      case LineEditor::Outcome::Refused:
        beep();
        break;
      case LineEditor::Outcome::Done:
        // The caller goes on behind the text, wherever the editing position was; a beep
        // of the last keys rings now, not after whatever the answer sets off.
        echo.show(editor_.text(), editor_.text().size());
        editing_ = false;
        refresh();
        return {LineInput::Status::Line, editor_.text()};
      case LineEditor::Outcome::Break:
        echo.show(editor_.text(), editor_.text().size());
        editing_ = false;
        refresh();
        return {LineInput::Status::Break, editor_.text()};
      case LineEditor::Outcome::EndOfInput:
        editing_ = false;
        return {LineInput::Status::EndOfInput, {}};
    }
  }
}

bool TerminalFrontEnd::waitForKey() {
  discardTypeAhead();
  return nextKey().kind != Key::Kind::EndOfInput;  // Ctrl+Z stops, and the wait goes on
}

bool TerminalFrontEnd::breakRequested() {
  // SIGINT while the program prints, with no key awaited, ends it as Ctrl+C would.
  if (port_->takeInterrupt()) breakRequested_ = true;
  return breakRequested_;
}

void TerminalFrontEnd::discardTypeAhead() {
  typedAhead_.clear();
  decoder_.reset();
  port_->discardInput();
}

void TerminalFrontEnd::restore() {
  if (restored_) return;
  editing_ = false;
  refresh();  // the last screen stays on the terminal
  restored_ = true;
  screen_.setListener(nullptr);
  port_->release(TerminalPainter::restoreSequence(releaseRow_));
}

Nanoseconds TerminalFrontEnd::ToneClock::now() { return owner_.clock_.now(); }

void TerminalFrontEnd::ToneClock::sleepUntil(Nanoseconds when) {
  owner_.refresh();  // a wait for the end of a tone shows what was printed before it
  owner_.clock_.sleepUntil(when);
}

void TerminalFrontEnd::ToneSpeaker::start(int hz, Nanoseconds duration) {
  if (owner_.output_ == ToneOutput::Off) return;
  // A sound card that failed in the middle of the run leaves the rest of it to the bell,
  // without a word: the user hears the tones change, and nothing else does.
  if (owner_.soundCard_ && !owner_.soundCard_->failed()) {
    owner_.soundCard_->start(hz, duration);
  } else {
    owner_.ringBell();
  }
}

void TerminalFrontEnd::ToneSpeaker::stop() {
  if (owner_.soundCard_) owner_.soundCard_->stop();
}

}  // namespace common
