#pragma once
// Turns the bytes a terminal sends for the keyboard into Keys. It does no I/O and keeps no
// clock: the caller feeds what it read and, when nothing more came within a short wait
// while a sequence is open, calls timeout() so that a lone Escape is told from the start of
// a key sequence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/answers/keys.h"
#include "common/text/cp437.h"

namespace common {

class KeyDecoder {
 public:
  // How long to wait for the rest of a sequence before Escape counts as a key of its own.
  static constexpr int kEscapeWaitMs = 30;

  // Decodes a chunk as read; a sequence may be split over several chunks.
  std::vector<Key> feed(std::string_view bytes);
  void feed(std::uint8_t byte, std::vector<Key>& out);

  // Nothing more arrived within kEscapeWaitMs: an open sequence ends here.
  std::vector<Key> timeout();

  // True while a started sequence waits for more bytes (the caller then reads with the
  // short wait, and calls timeout() when it runs out).
  bool pending() const { return state_ != State::Ground || utf8_.pending(); }

  // Forgets a half-read sequence (type-ahead discarded).
  void reset();

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction };
  // A real key sequence is a handful of bytes; anything longer is garbage to be dropped.
  static constexpr std::size_t kMaxSequence = 32;

  void ground(std::uint8_t byte, std::vector<Key>& out);
  void startSequence(State state);
  void addParameter(std::uint8_t byte);
  void finishCsi(std::uint8_t final, std::vector<Key>& out);
  void finishSs3(std::uint8_t final, std::vector<Key>& out);
  void abandon(std::vector<Key>& out);
  void typedUtf8(std::uint8_t byte, std::vector<Key>& out);
  void flushUtf8(std::vector<Key>& out);

  State state_ = State::Ground;
  std::string params_;  // parameter and intermediate bytes of an open CSI or SS3
  bool overlong_ = false;
  Utf8Reader utf8_;  // a typed character of more than one byte, while it comes in
};

}  // namespace common
