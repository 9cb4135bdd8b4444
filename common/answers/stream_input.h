#pragma once
// Answers read as lines of a byte stream, shared by the stream front end and the test fake.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/console/console_device.h"
#include "common/screen/screen.h"

namespace common {

// Where the bytes come from: fills `buffer` with up to `size` bytes and returns how many,
// 0 at the end of the input. `interrupted` is set when a break cut the wait short.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size, bool& interrupted) = 0;
};

// Turns the next line into an answer: LF ends it, a CR just before the LF is dropped, a
// Tab becomes blanks up to the next multiple of 8 (when they all fit), any other control
// byte (0 to 31, 127) is dropped with a beep, and what does not fit in 255 bytes is dropped
// with one beep for the line. The bytes are UTF-8: a character that code page 437 has is
// its one byte, one it lacks is dropped with a beep, bytes that are no UTF-8 are kept.
// A last line without an LF is still an answer.
class LineCooker {
 public:
  static constexpr std::size_t kMaxLength = 255;

  struct Result {
    enum class Status { Line, Break, EndOfInput };
    Status status = Status::Line;
    std::string text;  // for Break: what was read of the line so far
  };

  LineCooker(ByteSource& source, std::function<void()> beep);

  Result nextLine();
  // The next line as an answer, echoed on the screen as if it had been typed.
  LineInput nextAnswer(Screen& screen);
  // One byte for "Hit any key"; nullopt at the end of the input. A break counts as a key.
  std::optional<std::uint8_t> nextByte(bool& interrupted);

  // Whether the next line, up to its LF, or the next byte has been read already, so that
  // taking it cannot wait for the source.
  bool lineAtHand() const;
  bool byteAtHand() const { return begin_ < end_; }

 private:
  bool fill(bool& interrupted);  // false at the end of the input (or on a break)

  ByteSource& source_;
  std::function<void()> beep_;
  std::uint8_t buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace common
