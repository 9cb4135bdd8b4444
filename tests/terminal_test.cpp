// The terminal front end without a tty: the frames the painter writes are played on a small
// terminal model that knows only the sequences we mean to send, and the front end runs on a
// scripted port.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/console/terminal_front_end.h"
#include "common/console/terminal_port.h"
#include "common/screen/screen.h"
#include "common/screen/terminal_painter.h"
#include "common/text/cp437.h"
#include "common/tones/tones.h"

namespace {

using common::CursorShape;
using common::Key;
using common::LineInput;
using common::Nanoseconds;
using common::Screen;
using common::TerminalFrontEnd;
using common::TerminalPainter;
using common::TerminalPort;
using common::TerminalSize;

// An xterm-like terminal reduced to what the painter may send: cursor moves, clearing,
// cursor visibility and shape, autowrap, BEL and UTF-8 text. Anything else is recorded as
// an error, so a raw control byte from the screen model cannot slip through.
class TerminalModel {
 public:
  explicit TerminalModel(TerminalSize size = {}) : size_(size) { clear(); }

  void play(const std::string& bytes) {
    written_.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = sequence(bytes, i);
      } else if (b == 0x07) {
        ++bells_;
        ++i;
      } else if (b == '\r' && allowLineFeeds_) {
        column_ = 1;
        ++i;
      } else if (b == '\n' && allowLineFeeds_) {
        if (row_ < size_.rows) ++row_;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        errors_.push_back("raw control byte " + std::to_string(b));
        ++i;
      } else {
        i = text(bytes, i);
      }
    }
  }

  char32_t at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + (column - 1))];
  }
  std::string rowText(int row) const {
    std::string out;
    for (int c = 1; c <= size_.columns; ++c)
      out += static_cast<char>(at(row, c) < 0x80 ? at(row, c) : '?');
    return out;
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool autowrap() const { return autowrap_; }
  int shape() const { return shape_; }
  int bells() const { return bells_; }
  int clears() const { return clears_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // The cells that the last play() wrote.
  const std::set<std::pair<int, int>>& written() const { return written_; }
  void allowLineFeeds() { allowLineFeeds_ = true; }

 private:
  void clear() {
    cells_.assign(static_cast<std::size_t>(size_.rows * size_.columns), U' ');
    ++clears_;
  }

  std::size_t sequence(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      errors_.push_back("escape without CSI");
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && ((bytes[j] >= 0x30 && bytes[j] <= 0x3F) || bytes[j] == ' ')) {
      params += bytes[j++];
    }
    if (j >= bytes.size()) {
      errors_.push_back("sequence cut off");
      return j;
    }
    const char final = bytes[j];
    const std::string whole = params + final;
    if (final == 'H') {
      int r = 1;
      int c = 1;
      if (!params.empty() && std::sscanf(params.c_str(), "%d;%d", &r, &c) != 2) {
        errors_.push_back("odd cursor move " + params);
      }
      row_ = std::clamp(r, 1, size_.rows);
      column_ = std::clamp(c, 1, size_.columns);
    } else if (whole == "2J") {
      clear();
    } else if (whole == "?25l") {
      cursorVisible_ = false;
    } else if (whole == "?25h") {
      cursorVisible_ = true;
    } else if (whole == "?7l") {
      autowrap_ = false;
    } else if (whole == "?7h") {
      autowrap_ = true;
    } else if (final == 'q' && params.size() == 2 && params[1] == ' ') {
      shape_ = params[0] - '0';
    } else {
      errors_.push_back("unknown sequence " + whole);
    }
    return j + 1;
  }

  std::size_t text(const std::string& bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                                                             : 0;
    if (length == 0 || i + length > bytes.size()) {
      errors_.push_back("bad UTF-8");
      return i + 1;
    }
    char32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        errors_.push_back("bad UTF-8");
        return i + 1;
      }
      code = (code << 6) | (next & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) errors_.push_back("C1 control");
    if (column_ == size_.columns && autowrap_)
      errors_.push_back("last column written with autowrap on");
    cells_[static_cast<std::size_t>((row_ - 1) * size_.columns + (column_ - 1))] = code;
    written_.insert({row_, column_});
    if (column_ < size_.columns) ++column_;
    return i + length;
  }

  TerminalSize size_;
  std::vector<char32_t> cells_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  bool autowrap_ = true;
  bool allowLineFeeds_ = false;
  int shape_ = 0;
  int bells_ = 0;
  int clears_ = 0;
  std::vector<std::string> errors_;
  std::set<std::pair<int, int>> written_;
};

// The terminal shows exactly the screen model: every cell's glyph and the cursor.
void expectShows(const TerminalModel& terminal, const Screen& screen) {
  ASSERT_TRUE(terminal.errors().empty()) << terminal.errors().front();
  int wrong = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      if (terminal.at(r, c) != common::cp437Glyph(screen.cell(r, c)) && ++wrong <= 3) {
        ADD_FAILURE() << "cell " << r << "," << c << " shows U+" << std::hex
                      << static_cast<unsigned>(terminal.at(r, c)) << " for byte 0x"
                      << int{screen.cell(r, c)};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(terminal.row(), screen.row());
  EXPECT_EQ(terminal.column(), std::min(screen.column(), Screen::kColumns));
  EXPECT_TRUE(terminal.cursorVisible());
}

// A terminal that has just been taken over: autowrap off.
TerminalModel takenOver(TerminalSize size = {}) {
  TerminalModel terminal(size);
  terminal.play(TerminalPainter::startSequence());
  return terminal;
}

// ---------------------------------------------------------------------------------------
// The painter

TEST(TerminalPainter, FirstFrameClearsAndShowsEveryByteAsItsGlyph) {
  Screen screen;
  // Every byte value as a cell, the control codes and ESC included, as a lump name may
  // hold them; also the last column.
  for (int b = 0; b < 256; ++b) {
    screen.setCursor(1 + b / 64, 1 + b % 64);
    screen.writeCell(static_cast<std::uint8_t>(b));
  }
  screen.setCursor(24, 80);
  screen.writeCell('#');
  screen.setCursor(7, 3);

  TerminalPainter painter;
  TerminalModel terminal = takenOver();
  const std::string frame = painter.frame(screen, CursorShape::Underline, {}, false);
  EXPECT_EQ(frame.rfind("\x1b[?25l\x1b[H\x1b[2J", 0), 0u) << "hides the cursor and clears first";
  terminal.play(frame);
  expectShows(terminal, screen);
  EXPECT_FALSE(terminal.autowrap());
  EXPECT_EQ(terminal.bells(), 0);
}

TEST(TerminalPainter, NothingChangedWritesNothing) {
  Screen screen;
  screen.writeText("HELLO");
  TerminalPainter painter;
  EXPECT_FALSE(painter.frame(screen, CursorShape::Underline, {}, false).empty());
  EXPECT_EQ(painter.frame(screen, CursorShape::Underline, {}, false), "");
  // A NUL replaced by a blank, or a blank by a NUL, looks the same.
  screen.setCursor(3, 1);
  EXPECT_EQ(painter.frame(screen, CursorShape::Underline, {}, false), "\x1b[3;1H");
  screen.writeCell(' ');
  screen.setCursor(3, 1);
  EXPECT_EQ(painter.frame(screen, CursorShape::Underline, {}, false), "");
}

TEST(TerminalPainter, SendsOnlyTheCellsThatChanged) {
  Screen screen;
  for (int r = 1; r <= 24; ++r)
    screen.printItem("row " + std::to_string(r) + " of the screen", true);
  TerminalPainter painter;
  TerminalModel terminal = takenOver();
  terminal.play(painter.frame(screen, CursorShape::Underline, {}, false));

  // One typed character: one cell and the cursor move, as the frame after a key should be.
  screen.setCursor(20, 11);
  screen.writeCell('x');
  const std::string frame = painter.frame(screen, CursorShape::Underline, {}, false);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[20;11Hx\x1b[20;12H\x1b[?25h");
  terminal.play(frame);
  expectShows(terminal, screen);

  // Two changes a few cells apart go out as one run; far apart as two.
  screen.setCursor(5, 10);
  screen.writeCell('A');
  screen.setCursor(5, 13);
  screen.writeCell('B');
  screen.setCursor(5, 70);
  screen.writeCell('C');
  terminal.play(painter.frame(screen, CursorShape::Underline, {}, false));
  expectShows(terminal, screen);
  const std::set<std::pair<int, int>> expected = {{5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 70}};
  EXPECT_EQ(terminal.written(), expected);
}

TEST(TerminalPainter, FollowsAnyRunOfChanges) {
  // Random writes, scrolls and clears; after each frame the terminal equals the model.
  std::mt19937 random(20261223);
  Screen screen;
  TerminalPainter painter;
  TerminalModel terminal = takenOver();
  for (int round = 0; round < 300; ++round) {
    const int action = static_cast<int>(random() % 20);
    if (action == 0) {
      screen.clear();
    } else if (action < 4) {
      screen.printItem(std::string(random() % 100, static_cast<char>('a' + random() % 26)), true);
    } else {
      const int changes = static_cast<int>(random() % 40);
      for (int i = 0; i < changes; ++i) {
        screen.setCursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
        screen.writeCell(static_cast<std::uint8_t>(random() % 256));
      }
      screen.setCursor(1 + static_cast<int>(random() % 24), 1 + static_cast<int>(random() % 81));
    }
    terminal.play(
        painter.frame(screen, round % 2 ? CursorShape::Block : CursorShape::Underline, {}, false));
    expectShows(terminal, screen);
    if (HasFailure()) break;
  }
}

TEST(TerminalPainter, CursorShapeShowsInsertModeAndIsSentOnlyWhenItChanges) {
  Screen screen;
  TerminalPainter painter;
  TerminalModel terminal = takenOver();
  terminal.play(painter.frame(screen, CursorShape::Underline, {}, false));
  EXPECT_EQ(terminal.shape(), 4);
  const std::string block = painter.frame(screen, CursorShape::Block, {}, false);
  EXPECT_EQ(block, "\x1b[2 q");
  terminal.play(block);
  EXPECT_EQ(terminal.shape(), 2);
  EXPECT_EQ(painter.frame(screen, CursorShape::Block, {}, false), "");
}

TEST(TerminalPainter, BellComesAfterEverySequence) {
  Screen screen;
  TerminalPainter painter;
  (void)painter.frame(screen, CursorShape::Underline, {}, false);
  EXPECT_EQ(painter.frame(screen, CursorShape::Underline, {}, true), "\a");
  screen.writeText("X");
  const std::string frame = painter.frame(screen, CursorShape::Underline, {}, true);
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame.back(), '\a');
  EXPECT_EQ(std::count(frame.begin(), frame.end(), '\a'), 1);
}

TEST(TerminalPainter, TooSmallShowsANoticeUntilResized) {
  Screen screen;
  screen.writeText("KEEP ME");
  TerminalPainter painter;
  const TerminalSize small{20, 60};
  TerminalModel tiny = takenOver(small);
  const std::string notice = painter.frame(screen, CursorShape::Underline, small, false);
  tiny.play(notice);
  EXPECT_TRUE(tiny.errors().empty()) << tiny.errors().front();
  EXPECT_TRUE(painter.showingNotice());
  const auto lines = TerminalPainter::noticeLines(small);
  EXPECT_NE(lines[1].find("60 columns and 20 rows"), std::string::npos) << lines[1];
  for (int r = 1; r <= 3; ++r) {
    // Each line cut to the width: nothing piles up in the last column.
    EXPECT_EQ(tiny.rowText(r),
              (lines[static_cast<std::size_t>(r - 1)] + std::string(60, ' ')).substr(0, 60));
  }
  EXPECT_EQ(notice.find("KEEP ME"), std::string::npos);
  EXPECT_FALSE(tiny.cursorVisible());

  // The same size again: the notice stands, nothing is written; printing goes on unseen.
  screen.writeText(" AND ME");
  EXPECT_EQ(painter.frame(screen, CursorShape::Underline, small, false), "");
  // Another small size: the notice with the new size.
  EXPECT_NE(
      painter.frame(screen, CursorShape::Underline, {24, 80}, false).find("80 columns and 24 rows"),
      std::string::npos);

  // Large enough again: the whole screen comes back.
  TerminalModel terminal = takenOver();
  terminal.play(painter.frame(screen, CursorShape::Underline, {}, false));
  EXPECT_FALSE(painter.showingNotice());
  expectShows(terminal, screen);
}

TEST(TerminalPainter, NoticeFitsEvenATinyTerminal) {
  Screen screen;
  TerminalPainter painter;
  const TerminalSize tiny{2, 10};
  TerminalModel terminal = takenOver(tiny);
  terminal.play(painter.frame(screen, CursorShape::Underline, tiny, false));
  EXPECT_TRUE(terminal.errors().empty()) << terminal.errors().front();
  EXPECT_EQ(terminal.rowText(1), "This progr");
}

TEST(TerminalPainter, ResizeOrInvalidateDrawsEverythingAgain) {
  Screen screen;
  screen.writeText("ABC");
  TerminalPainter painter;
  (void)painter.frame(screen, CursorShape::Underline, {30, 100}, false);
  // A larger terminal that changed its size may have moved what it showed.
  TerminalModel resized = takenOver({28, 90});
  resized.play(painter.frame(screen, CursorShape::Underline, {28, 90}, false));
  EXPECT_EQ(resized.rowText(1).substr(0, 3), "ABC");
  EXPECT_EQ(resized.clears(), 2);

  painter.invalidate();
  TerminalModel back = takenOver({28, 90});
  back.play(painter.frame(screen, CursorShape::Underline, {28, 90}, false));
  EXPECT_EQ(back.rowText(1).substr(0, 3), "ABC");
  EXPECT_EQ(back.shape(), 4) << "the shape is sent again too";
}

TEST(TerminalPainter, RestoreSequenceHandsTheTerminalBack) {
  struct Case {
    int promptRow;
    int row;  // where the cursor ends on a 25-row terminal
  };
  for (const Case test : {Case{1, 1}, Case{12, 12}, Case{25, 25}, Case{26, 25}}) {
    TerminalModel terminal = takenOver();
    terminal.allowLineFeeds();
    terminal.play("\x1b[?25l\x1b[2 q");
    terminal.play(TerminalPainter::restoreSequence(test.promptRow));
    EXPECT_TRUE(terminal.errors().empty());
    EXPECT_TRUE(terminal.autowrap());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.shape(), 0) << "the terminal's own cursor shape";
    EXPECT_EQ(terminal.row(), test.row) << test.promptRow;
    EXPECT_EQ(terminal.column(), 1);
  }
  // Below the 25th row there is no row to move to on a 25-row terminal: a line feed there.
  const std::string below = TerminalPainter::restoreSequence(26);
  EXPECT_EQ(below.substr(below.size() - 9), "\x1b[25;1H\r\n");
}

// ---------------------------------------------------------------------------------------
// The front end on a scripted port

class TestClock final : public common::Clock {
 public:
  Nanoseconds now() override { return now_; }
  void sleepUntil(Nanoseconds when) override {
    if (when > now_) now_ = when;
  }
  void advance(Nanoseconds by) { now_ += by; }

 private:
  Nanoseconds now_{1'000'000'000};
};

// What the front end did to the port, in order.
struct PortLog {
  std::deque<TerminalPort::Input> script;
  std::deque<TerminalPort::Input> typedWhilePrinting;  // what reads that do not wait see
  std::vector<std::string> events;                     // "read", "write", "discard", "release"
  std::vector<int> waits;
  std::string output;               // everything written, release bytes included
  std::vector<std::string> frames;  // each write
  std::string releaseBytes;
  std::string prepared;
  int releases = 0;
  int discards = 0;
  int interrupts = 0;  // SIGINTs not yet taken
  TerminalSize size{};
  std::map<int, TerminalSize> resizeAtRead;  // the size from the n-th read on (0-based)
  int reads = 0;
  TestClock* clock = nullptr;  // when set, each read that waits takes `readTakes` on it
  Nanoseconds readTakes{0};
};

class ScriptedPort final : public TerminalPort {
 public:
  explicit ScriptedPort(PortLog& log) : log_(log) {}
  Input read(int waitMs) override {
    // A look without waiting, while the program prints, sees only what was typed then.
    if (waitMs == 0) {
      if (log_.typedWhilePrinting.empty()) return {Input::Kind::Timeout, {}};
      Input next = log_.typedWhilePrinting.front();
      log_.typedWhilePrinting.pop_front();
      return next;
    }
    log_.events.push_back("read");
    log_.waits.push_back(waitMs);
    if (log_.clock != nullptr) log_.clock->advance(log_.readTakes);
    if (const auto resize = log_.resizeAtRead.find(log_.reads++);
        resize != log_.resizeAtRead.end()) {
      log_.size = resize->second;
    }
    if (log_.script.empty()) return {Input::Kind::Ended, {}};
    Input next = log_.script.front();
    log_.script.pop_front();
    return next;
  }
  void write(std::string_view bytes) override {
    log_.events.push_back("write");
    log_.output += bytes;
    log_.frames.emplace_back(bytes);
  }
  TerminalSize size() override { return log_.size; }
  bool takeInterrupt() override {
    if (log_.interrupts == 0) return false;
    --log_.interrupts;
    return true;
  }
  void suspend() override { log_.events.push_back("suspend"); }
  void discardInput() override {
    log_.events.push_back("discard");
    ++log_.discards;
  }
  void prepareRelease(std::string_view bytes) override { log_.prepared = bytes; }
  void release(std::string_view bytes) override {
    log_.events.push_back("release");
    ++log_.releases;
    log_.releaseBytes = bytes;
    log_.output += bytes;
  }

 private:
  PortLog& log_;
};

using Kind = TerminalPort::Input::Kind;
TerminalPort::Input bytes(std::string text) { return {Kind::Bytes, std::move(text)}; }
TerminalPort::Input event(Kind kind) { return {kind, {}}; }
TerminalPort::Input keys(std::vector<Key> told) { return {Kind::Keys, {}, std::move(told)}; }

class TerminalFront : public testing::Test {
 protected:
  TerminalFrontEnd& start(std::vector<TerminalPort::Input> script,
                          common::ToneOutput output = common::ToneOutput::Bell,
                          std::unique_ptr<common::Speaker> soundCard = nullptr) {
    log_.script.assign(script.begin(), script.end());
    front_ = std::make_unique<TerminalFrontEnd>(std::make_unique<ScriptedPort>(log_), clock_,
                                                output, std::move(soundCard));
    return *front_;
  }
  // The terminal after everything written so far.
  TerminalModel shown() const {
    TerminalModel terminal(log_.size);
    terminal.play(log_.output);
    return terminal;
  }

  PortLog log_;
  TestClock clock_;
  std::unique_ptr<TerminalFrontEnd> front_;
};

TEST_F(TerminalFront, AnswerIsTypedThroughTheEditorAndShown) {
  TerminalFrontEnd& front = start({bytes("hello"), bytes("\x1b[D\x1b[D"), bytes("X"), bytes("\r")});
  front.screen().writeText("NAME? ");
  const LineInput line = front.readLine();
  EXPECT_EQ(line.status, LineInput::Status::Line);
  EXPECT_EQ(line.text, "helXo") << "overwrite mode at the start";
  EXPECT_EQ(front.screen().rowText(1).substr(0, 11), "NAME? helXo");
  EXPECT_EQ(front.screen().column(), 12) << "the cursor behind the text after Enter";
  front.refresh();
  expectShows(shown(), front.screen());
}

TEST_F(TerminalFront, ScreenIsShownBeforeEveryWait) {
  TerminalFrontEnd& front = start({bytes("a"), bytes("\r")});
  front.screen().writeText("PROMPT? ");
  (void)front.readLine();
  // Replay only the frames written before the first read: they show the prompt.
  const auto firstRead = std::find(log_.events.begin(), log_.events.end(), "read");
  ASSERT_NE(firstRead, log_.events.end());
  const auto writesBefore =
      static_cast<std::size_t>(std::count(log_.events.begin(), firstRead, std::string("write")));
  TerminalModel terminal;
  for (std::size_t i = 0; i < writesBefore; ++i) terminal.play(log_.frames[i]);
  EXPECT_EQ(terminal.rowText(1).substr(0, 8), "PROMPT? ");
  EXPECT_EQ(terminal.column(), 9);
  EXPECT_FALSE(terminal.autowrap());
}

TEST_F(TerminalFront, LoneEscapeIsToldByTheShortWait) {
  TerminalFrontEnd& front =
      start({bytes("abc"), bytes("\x1b"), event(Kind::Timeout), bytes("d\r")});
  EXPECT_EQ(front.readLine().text, "d") << "Escape erased the line";
  // Only the read after the lone ESC waits the short time; the others wait for ever.
  EXPECT_EQ(log_.waits, (std::vector<int>{-1, -1, common::KeyDecoder::kEscapeWaitMs, -1}));
}

TEST_F(TerminalFront, EscapeThenALetterInOneRead) {
  TerminalFrontEnd& front = start({bytes("abc"), bytes("\x1b"
                                                       "d\r")});
  EXPECT_EQ(front.readLine().text, "d");
}

TEST_F(TerminalFront, TypedUtf8IsOneCodePageCharacter) {
  // é is one byte of the answer and one cell; the euro sign, which the code page lacks,
  // is refused with the bell and leaves nothing behind.
  TerminalFrontEnd& front = start({bytes("\xc3\xa9\xe2\x82\xac.WAD\r")});
  const LineInput line = front.readLine();
  EXPECT_EQ(line.text, "\x82.WAD");
  front.refresh();
  const TerminalModel terminal = shown();
  EXPECT_EQ(terminal.at(1, 1), U'\u00e9');
  EXPECT_EQ(terminal.at(1, 2), U'.');
  EXPECT_EQ(terminal.bells(), 1);
}

TEST_F(TerminalFront, TypedUtf8AtTheLimitTakesOneOfTheCharacters) {
  // 254 letters and é fill the 255; a second é is refused whole, never half of it kept.
  TerminalFrontEnd& front = start({bytes(std::string(254, 'a') + "\xc3\xa9\xc3\xa9\r")});
  const LineInput line = front.readLine();
  EXPECT_EQ(line.text, std::string(254, 'a') + "\x82");
  front.refresh();
  EXPECT_EQ(shown().bells(), 1);
}

TEST_F(TerminalFront, CtrlCBreaksWithTheTextTyped) {
  TerminalFrontEnd& front = start({bytes("ab"), bytes("\x1b[D"), bytes("\x03")});
  const LineInput line = front.readLine();
  EXPECT_EQ(line.status, LineInput::Status::Break);
  EXPECT_EQ(line.text, "ab");
  EXPECT_EQ(front.screen().column(), 3) << "*Break* goes behind the typed text";
}

TEST_F(TerminalFront, InterruptSignalActsAsCtrlC) {
  TerminalFrontEnd& front = start({bytes("ab"), event(Kind::Interrupted)});
  EXPECT_FALSE(front.breakRequested());
  EXPECT_EQ(front.readLine().status, LineInput::Status::Break);
  EXPECT_TRUE(front.breakRequested());
}

TEST_F(TerminalFront, InterruptSignalWhilePrintingIsABreak) {
  TerminalFrontEnd& front = start({bytes("k")});
  EXPECT_FALSE(front.breakRequested());
  log_.interrupts = 1;
  EXPECT_TRUE(front.breakRequested());
  EXPECT_TRUE(front.breakRequested()) << "it stands until the program ends";
  // Taken once: "Hit any key" still waits for a real key.
  EXPECT_TRUE(front.waitForKey());
  EXPECT_EQ(log_.script.size(), 0u) << "the key was read";
}

TEST_F(TerminalFront, CtrlCTypedWhilePrintingIsABreakAndOtherKeysWait) {
  // Keys typed during a long walk are looked at with each frame.
  TerminalFrontEnd& front = start({bytes("c\r")});
  log_.typedWhilePrinting = {bytes("ab"), bytes("\x03")};
  front.screen().printItem("first", true);  // the first frame: "ab" was typed
  EXPECT_FALSE(front.breakRequested()) << "plain keys are kept for the next question";
  front.screen().printItem("second", true);
  EXPECT_FALSE(front.breakRequested()) << "no frame yet, so nothing more is read";
  clock_.advance(std::chrono::milliseconds(50));
  front.screen().printItem("third", true);
  EXPECT_TRUE(front.breakRequested());
  EXPECT_EQ(front.readLine().text, "abc") << "the keys typed before the break are not lost";
}

TEST_F(TerminalFront, KeysToldByTheTerminalGoStraightToTheEditor) {
  // A console that reports keys, not bytes: an Escape among them needs no wait, and a
  // Ctrl+C typed while the program prints is a break there too.
  const Key escape = Key::of(Key::Kind::Escape);
  TerminalFrontEnd& front = start({keys({Key::character('x'), escape, Key::character('['),
                                         Key::character('b'), Key::of(Key::Kind::Left)}),
                                   keys({Key::character('c'), Key::of(Key::Kind::Enter)})});
  log_.typedWhilePrinting = {keys({Key::character('a'), Key::of(Key::Kind::Break)})};
  front.screen().printItem("first", true);
  EXPECT_TRUE(front.breakRequested());
  EXPECT_EQ(front.readLine().text, "[c") << "Escape erased the a and x at once";
  EXPECT_EQ(log_.waits, (std::vector<int>{-1, -1}));
}

TEST_F(TerminalFront, CtrlCReadWhileAnAnswerIsShownBreaksThatAnswer) {
  // The user paused, then typed "abc" and Ctrl+C at once: the echo of the "a" is the first
  // output for a while, so its frame looks at what was typed since and finds the break
  // before the editor has asked for it. Ctrl+C typed comes in its place behind "abc"; a
  // SIGINT, as always, ahead of the keys not yet taken.
  const struct {
    TerminalPort::Input ctrlC;
    const char* text;
  } cases[] = {{bytes("\x03"), "abc"}, {event(Kind::Interrupted), "a"}};
  for (const auto& test : cases) {
    PortLog log;
    TestClock clock;
    log.script = {bytes("abc")};
    log.clock = &clock;
    log.readTakes = std::chrono::seconds(1);
    TerminalFrontEnd front(std::make_unique<ScriptedPort>(log), clock);
    front.screen().writeText("NAME? ");
    log.typedWhilePrinting = {test.ctrlC};
    const LineInput line = front.readLine();
    EXPECT_EQ(line.status, LineInput::Status::Break) << "the break waited for another key";
    EXPECT_EQ(line.text, test.text);
  }
}

TEST_F(TerminalFront, EndOfInputEndsTheAnswerAndTheWait) {
  TerminalFrontEnd& front = start({bytes("half")});
  EXPECT_EQ(front.readLine().status, LineInput::Status::EndOfInput);
  EXPECT_FALSE(front.waitForKey());
  EXPECT_EQ(front.readLine().status, LineInput::Status::EndOfInput) << "and stays ended";
}

TEST_F(TerminalFront, SequenceCutOffByTheEndStillCounts) {
  // ESC then the end: the Escape is a key, and "Hit any key" takes it.
  TerminalFrontEnd& front = start({bytes("\x1b")});
  EXPECT_TRUE(front.waitForKey());
  EXPECT_FALSE(front.waitForKey());
}

TEST_F(TerminalFront, KeysTypedAheadAnswerTheNextQuestion) {
  TerminalFrontEnd& front = start({bytes("one\rtwo\r")});
  EXPECT_EQ(front.readLine().text, "one");
  EXPECT_EQ(front.readLine().text, "two");
  EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "read"), 1);
}

TEST_F(TerminalFront, HitAnyKeyDiscardsTypeAheadFirst) {
  TerminalFrontEnd& front = start({bytes("one\rtwo\r"), bytes("\x1b[D"), bytes("three\r")});
  EXPECT_EQ(front.readLine().text, "one");
  EXPECT_TRUE(front.waitForKey());  // "two" thrown away; Left is the key
  EXPECT_EQ(log_.discards, 1);
  EXPECT_EQ(front.readLine().text, "three");
}

TEST_F(TerminalFront, RefusedKeyAndCode7RingTheBell) {
  TerminalFrontEnd& front = start({bytes("a\x01"), bytes("\r")});
  (void)front.readLine();
  EXPECT_EQ(shown().bells(), 1) << "Ctrl+A has no meaning";
  front.screen().printItem("\a", false);
  front.refresh();
  EXPECT_EQ(shown().bells(), 2) << "code 7 in printed text";
}

TEST_F(TerminalFront, RunOfBeepsIsOneBellPerFrame) {
  // 300 characters pasted into an answer that holds 255: 45 refused keys, one read.
  TerminalFrontEnd& front = start({bytes(std::string(300, 'x') + "\r")});
  EXPECT_EQ(front.readLine().text.size(), 255u);
  EXPECT_EQ(shown().bells(), 1);
  for (int i = 0; i < 100; ++i) front.screen().printItem("NAME\a\a", true);
  front.refresh();
  EXPECT_EQ(shown().bells(), 2);
}

TEST_F(TerminalFront, ToneRingsTheBellOnceAsItStarts) {
  TerminalFrontEnd& front = start({});
  common::Tones tones(front.clock(), front.speaker(), front.toneTiming());
  front.screen().writeText("BEFORE");
  tones.tone(100, 10);
  EXPECT_EQ(shown().bells(), 1);
  EXPECT_EQ(shown().rowText(1).substr(0, 6), "BEFORE") << "the screen is shown with the bell";
  // A second tone waits for the first; the screen is up to date during that wait.
  front.screen().writeText(" AFTER");
  tones.tone(100, 10);
  EXPECT_EQ(shown().bells(), 2);
  EXPECT_EQ(shown().rowText(1).substr(0, 12), "BEFORE AFTER");
  // Every BEL stands outside the escape sequences: the terminal model found no cut one.
  EXPECT_TRUE(shown().errors().empty());
}

// A sound card that records what it is asked to play, and can be made to fail.
struct CardLog {
  std::vector<std::pair<int, Nanoseconds>> started;
  std::vector<Nanoseconds> stops;
  bool failed = false;
  int unplayed = 0;  // tones taken but never played, since the last look
};

class RecordingCard final : public common::Speaker {
 public:
  RecordingCard(CardLog& log, common::Clock& clock) : log_(log), clock_(clock) {}
  void start(int hz, Nanoseconds duration) override { log_.started.emplace_back(hz, duration); }
  void stop() override { log_.stops.push_back(clock_.now()); }
  bool failed() const override { return log_.failed; }
  int takeUnplayed() override { return std::exchange(log_.unplayed, 0); }

 private:
  CardLog& log_;
  common::Clock& clock_;
};

// The front end with a recording sound card, and the program's tones over it.
class TerminalSound : public TerminalFront {
 protected:
  TerminalFrontEnd& startWith(common::ToneOutput output) {
    TerminalFrontEnd& front = start({}, output, std::make_unique<RecordingCard>(card, clock_));
    tones = std::make_unique<common::Tones>(front.clock(), front.speaker(), front.toneTiming());
    return front;
  }

  CardLog card;
  std::unique_ptr<common::Tones> tones;
};

TEST_F(TerminalSound, SoundCardPlaysTheTonesWithTheSameTiming) {
  startWith(common::ToneOutput::SoundCard);
  const Nanoseconds begin = clock_.now();
  tones->tone(200, 10);
  EXPECT_EQ(clock_.now(), begin) << "a tone returns at once";
  tones->tone(100, 20);
  EXPECT_EQ(clock_.now(), begin + 10 * common::kTick) << "the second waits for the first";
  EXPECT_EQ(card.started, (std::vector<std::pair<int, Nanoseconds>>{{200, 10 * common::kTick},
                                                                    {100, 20 * common::kTick}}));
  EXPECT_EQ(shown().bells(), 0);
  clock_.advance(5 * common::kTick);
  tones->cutOff();
  EXPECT_EQ(card.stops, std::vector<Nanoseconds>{clock_.now()}) << "cut off at the end";
}

TEST_F(TerminalSound, SoundCardThatFailsLeavesTheRestToTheBell) {
  TerminalFrontEnd& front = startWith(common::ToneOutput::SoundCard);
  tones->tone(100, 10);
  card.failed = true;
  front.screen().writeText("ANSWER");
  tones->tone(100, 10);
  tones->tone(200, 10);
  EXPECT_EQ(card.started.size(), 1u);
  EXPECT_EQ(shown().bells(), 2);
  EXPECT_EQ(shown().rowText(1).substr(0, 7), "ANSWER ") << "and nothing said about it";
}

TEST_F(TerminalSound, TonesTheFailingCardNeverPlayedRingTheBell) {
  // The card took a tone while it still seemed to work and failed before playing it: the
  // bell sounds it with the next frame, once, as it sounds the tones after the failure.
  TerminalFrontEnd& front = startWith(common::ToneOutput::SoundCard);
  tones->tone(100, 10);
  tones->tone(100, 10);
  EXPECT_EQ(card.started.size(), 2u);
  card.failed = true;
  card.unplayed = 1;
  front.refresh();
  EXPECT_EQ(shown().bells(), 1);
  front.refresh();
  EXPECT_EQ(shown().bells(), 1);
}

TEST_F(TerminalSound, SoundOffNeitherSoundsNorWaits) {
  TerminalFrontEnd& front = startWith(common::ToneOutput::Off);
  const Nanoseconds begin = clock_.now();
  tones->tone(100, 10);
  tones->tone(100, 20);
  tones->cutOff();
  EXPECT_EQ(clock_.now(), begin);
  EXPECT_TRUE(card.started.empty());
  EXPECT_EQ(shown().bells(), 0);
  // Beeps of the line editor and code 7 are not tones: they still ring.
  front.beep();
  front.refresh();
  EXPECT_EQ(shown().bells(), 1);
}

TEST_F(TerminalFront, LongOutputIsShownAtMostEveryFiftyMilliseconds) {
  TerminalFrontEnd& front = start({});
  front.screen().printItem("first", true);  // the first output shows at once
  const std::size_t writes = log_.frames.size();
  for (int i = 0; i < 500; ++i) front.screen().printItem("line " + std::to_string(i), true);
  EXPECT_EQ(log_.frames.size(), writes) << "no time passed: no frame";
  clock_.advance(std::chrono::milliseconds(49));
  front.screen().printItem("still waiting", true);
  EXPECT_EQ(log_.frames.size(), writes);
  clock_.advance(std::chrono::milliseconds(1));
  front.screen().printItem("now", true);
  EXPECT_EQ(log_.frames.size(), writes + 1);
  // The frame came with the first cell of "now", and shows the lines before it.
  const TerminalModel terminal = shown();
  EXPECT_TRUE(terminal.errors().empty());
  EXPECT_EQ(terminal.rowText(23).substr(0, 14), "still waiting ");
  EXPECT_EQ(terminal.rowText(24).substr(0, 2), "n ");
}

TEST_F(TerminalFront, TooSmallWhileWaitingThenResized) {
  // The terminal is too small when the question waits; then it grows and says so.
  log_.size = {20, 60};
  log_.resizeAtRead[0] = TerminalSize{};
  TerminalFrontEnd& front = start({event(Kind::Redraw), bytes("x\r")});
  front.screen().writeText("Q? ");
  EXPECT_EQ(front.readLine().text, "x");
  const std::size_t notice = log_.output.find("Please make the window larger.");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_GT(log_.output.find("Q? "), notice) << "nothing drawn while too small";
  front.refresh();
  expectShows(shown(), front.screen());
}

TEST_F(TerminalFront, RedrawAfterAStopDrawsEverythingAgain) {
  TerminalFrontEnd& front = start({bytes("a"), event(Kind::Redraw), bytes("\r")});
  front.screen().writeText("Q? ");
  EXPECT_EQ(front.readLine().text, "a");
  // Once at the start, once after the redraw, with the answer so far.
  const std::size_t second = log_.output.find("\x1b[2J", log_.output.find("\x1b[2J") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(log_.output.find("Q? a", second), std::string::npos);
}

// Ctrl+Z stops the program at once, in the middle of an answer or while it prints, after the
// screen so far went out; back from the stop the whole screen is drawn again, and the key
// itself types nothing.
TEST_F(TerminalFront, CtrlZStopsAndDrawsEverythingAgainAfter) {
  TerminalFrontEnd& front = start({bytes("a\x1a"), bytes("b\r")});
  front.screen().writeText("Q? ");
  EXPECT_EQ(front.readLine().text, "ab");
  const auto stop = std::find(log_.events.begin(), log_.events.end(), "suspend");
  ASSERT_NE(stop, log_.events.end());
  EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "suspend"), 1);
  ASSERT_NE(stop, log_.events.begin());
  EXPECT_EQ(*std::prev(stop), "write") << "the screen goes out before the stop";
  const std::size_t second = log_.output.find("\x1b[2J", log_.output.find("\x1b[2J") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(log_.output.find("Q? a", second), std::string::npos);

  log_.typedWhilePrinting.push_back(bytes("\x1a"));
  clock_.advance(std::chrono::seconds(1));
  front.screen().printItem("PRINTING", true);
  EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "suspend"), 2);
  EXPECT_FALSE(front.breakRequested());
}

TEST_F(TerminalFront, RestoreShowsTheLastScreenThenHandsBackOnce) {
  TerminalFrontEnd& front = start({});
  front.screen().printItem("LAST LINE", true);
  clock_.advance(std::chrono::seconds(1));
  front.screen().printItem("NOT YET SHOWN", true);
  front.restore();
  front.restore();
  EXPECT_EQ(log_.releases, 1);
  EXPECT_EQ(log_.releaseBytes, TerminalPainter::restoreSequence(3));
  EXPECT_EQ(log_.prepared, TerminalPainter::restoreSequence(3))
      << "the bytes a signal handler would write";
  TerminalModel terminal;
  terminal.allowLineFeeds();
  terminal.play(log_.output);
  EXPECT_EQ(terminal.rowText(2).substr(0, 13), "NOT YET SHOWN");
  EXPECT_EQ(terminal.row(), 3);
  EXPECT_TRUE(terminal.autowrap());
  // Nothing more reaches the terminal afterwards.
  const std::size_t size = log_.output.size();
  front.screen().printItem("after", true);
  front.refresh();
  EXPECT_EQ(log_.output.size(), size);
}

TEST(TerminalFrontEndPromptRow, ComesBelowTheLastRowInUse) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> rows;  // row, text
    int cursorRow;
    int cursorColumn;
    int promptRow;
  };
  const std::vector<Case> cases = {
      {"blank screen", {}, 1, 1, 1},
      {"cursor on the row below the text", {{3, "Hit any key"}}, 4, 1, 4},
      {"cursor further down on an empty row", {{3, "text"}}, 6, 1, 6},
      {"cursor behind text on its row", {{3, "QUIT"}}, 3, 5, 4},
      {"text below the cursor", {{10, "text"}}, 2, 1, 11},
      {"row 24 in use", {{24, "#"}}, 23, 1, 25},
  };
  for (const Case& test : cases) {
    Screen screen;
    for (const auto& [row, text] : test.rows) {
      screen.setCursor(row, 1);
      screen.writeText(text);
    }
    screen.setCursor(test.cursorRow, test.cursorColumn);
    EXPECT_EQ(TerminalFrontEnd::promptRow(screen), test.promptRow) << test.name;
  }
}

}  // namespace
