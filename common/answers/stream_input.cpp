#include "common/answers/stream_input.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/cp437.h"

namespace common {

LineCooker::LineCooker(ByteSource& source, std::function<void()> beep)
    : source_(source), beep_(std::move(beep)) {}

bool LineCooker::fill(bool& interrupted) {
  if (ended_) return false;
  const std::size_t got = source_.read(buffer_, sizeof buffer_, interrupted);
  if (got == 0) {
    if (!interrupted) ended_ = true;
    return false;
  }
  begin_ = 0;
  end_ = got;
  return true;
}

LineInput LineCooker::nextAnswer(Screen& screen) {
  if (begin_ < end_ && buffer_[begin_] == '\n') {  // an empty line, Enter at a pause: no echo
    ++begin_;
    return {};
  }
  Result line = nextLine();
  for (char c : line.text) screen.writeCell(static_cast<std::uint8_t>(c));
  switch (line.status) {
    case Result::Status::Line:
      return {LineInput::Status::Line, std::move(line.text)};
    case Result::Status::Break:
      return {LineInput::Status::Break, std::move(line.text)};
    case Result::Status::EndOfInput:
      break;
  }
  return {LineInput::Status::EndOfInput, {}};
}

LineCooker::Result LineCooker::nextLine() {
  Result result;
  // Nearly every line is printable ASCII up to its LF (or CR LF) and already read, and
  // nothing in it is cooked: it is taken as it stands.
  if (begin_ < end_) {
    const char* const start = reinterpret_cast<const char*>(buffer_ + begin_);
    const std::size_t held = end_ - begin_;
    const std::size_t run = printableRun(std::string_view(start, std::min(held, kMaxLength)));
    std::size_t ending = 0;  // the bytes of its line end
    if (run < held && start[run] == '\n') {
      ending = 1;
    } else if (run + 1 < held && start[run] == '\r' && start[run + 1] == '\n') {
      ending = 2;
    }
    if (ending != 0) {
      result.text.assign(start, run);
      begin_ += run + ending;
      return result;
    }
  }
  bool readAny = false;
  bool pendingReturn = false;  // a CR that is dropped silently only when an LF follows
  bool overflowTold = false;
  auto beep = [this] {
    if (beep_) beep_();
  };
  auto add = [&](char c) {
    if (result.text.size() < kMaxLength) {
      result.text += c;
    } else if (!overflowTold) {
      beep();
      overflowTold = true;
    }
  };
  // The stream speaks UTF-8, as its output does: a character the code page has is its one
  // byte, one it lacks is dropped with a beep, and bytes that are no UTF-8 are kept.
  Utf8Reader utf8;
  std::vector<Utf8Reader::Item> items;
  auto addItems = [&] {
    for (const Utf8Reader::Item& item : items) {
      if (item.kind == Utf8Reader::Item::Kind::Byte) {
        add(static_cast<char>(item.byte));
      } else {
        beep();
      }
    }
    items.clear();
  };
  for (;;) {
    if (begin_ == end_) {
      bool interrupted = false;
      if (!fill(interrupted)) {
        utf8.flush(items);
        addItems();
        if (interrupted) {
          result.status = Result::Status::Break;
          return result;
        }
        if (pendingReturn) beep();
        if (!readAny) result.status = Result::Status::EndOfInput;
        return result;
      }
    }
    const std::uint8_t byte = buffer_[begin_++];
    readAny = true;
    if (byte >= 0x80) {
      if (pendingReturn) {
        pendingReturn = false;
        beep();
      }
      utf8.feed(byte, items);
      addItems();
      continue;
    }
    if (utf8.pending()) {
      utf8.flush(items);
      addItems();
    }
    if (pendingReturn) {
      pendingReturn = false;
      if (byte == '\n') return result;
      beep();
    }
    if (byte == '\n') return result;
    if (byte == '\r') {
      pendingReturn = true;
    } else if (byte == '\t') {
      // As the line editor takes a Tab: whole, or refused when its blanks do not all fit.
      const std::size_t blanks = 8 - result.text.size() % 8;
      if (result.text.size() + blanks <= kMaxLength) {
        result.text.append(blanks, ' ');
      } else if (!overflowTold) {
        beep();
        overflowTold = true;
      }
    } else if (byte < 32 || byte == 127) {
      beep();
    } else {
      add(static_cast<char>(byte));
    }
  }
}

bool LineCooker::lineAtHand() const {
  return begin_ < end_ && std::memchr(buffer_ + begin_, '\n', end_ - begin_) != nullptr;
}

std::optional<std::uint8_t> LineCooker::nextByte(bool& interrupted) {
  if (begin_ == end_ && !fill(interrupted)) return std::nullopt;
  return buffer_[begin_++];
}

}  // namespace common
