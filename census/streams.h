#pragma once
// Where the census writes: the seam, and standard output and standard error behind it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace census {

// Where the census writes.
class CensusStreams {
 public:
  virtual ~CensusStreams() = default;
  // False when standard output cannot take the text.
  virtual bool output(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
  // The progress line in place of the line the cursor stands on in the terminal of standard
  // error; an empty line takes it away.
  virtual void progress(std::string_view line) = 0;
  virtual bool outputIsTerminal() = 0;
  virtual bool errorIsTerminal() = 0;
  // The width in columns of the terminal of standard error; 0 when it is not known.
  virtual std::size_t errorColumns() = 0;
  // Reads standard input into the buffer: the bytes read, 0 at its end or when it failed.
  virtual std::size_t input(std::span<std::uint8_t> buffer, bool& failed) = 0;
  // 0, or once the census was asked to end (an interrupt, a request to end, a hang-up) the
  // status to end with.
  virtual int interruption() = 0;
};

// The process's standard output and standard error.
class StandardStreams final : public CensusStreams {
 public:
  StandardStreams();
  bool output(std::string_view text) override;
  void error(std::string_view text) override;
  void progress(std::string_view line) override;
  bool outputIsTerminal() override;
  bool errorIsTerminal() override;
  std::size_t errorColumns() override;
  std::size_t input(std::span<std::uint8_t> buffer, bool& failed) override;
  int interruption() override;
  // Whether a write to standard output failed.
  bool outputFailed() const { return outputFailed_; }

 private:
  const bool outputOnTerminal_;
  bool outputFailed_ = false;
};

}  // namespace census
