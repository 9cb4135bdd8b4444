#pragma once
// The report file writer. Every piece of report text is a fixed-width field of 1, 4, 7 or
// 13 bytes placed at the running write position. The outputs of one map's lumps are
// gathered in memory (ReportOutput) and then appended to the report file with one write;
// a write cut short keeps the whole lumps it wrote, so an interrupted run leaves whole lumps
// behind.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "common/files/files.h"

namespace report {

inline constexpr int kWadChannel = 1;
inline constexpr int kReportChannel = 2;
inline constexpr int kListingChannel = 4;

// The bytes of the outputs of one or more lumps, positions counted from their start.
class ReportOutput {
 public:
  // The 1-byte and 4-byte fields: the text filled or cut to the width, written at the
  // position, which then moves on by the width.
  void put1(std::string_view text) {
    place(1, text);
    position_ += 1;
  }
  void put4(std::string_view text) {
    place(4, text);
    position_ += 4;
  }
  // Text whose every byte is a 1-byte field, or whose 4-byte pieces are 4-byte fields:
  // written at the position, which moves on by the text's length.
  void putText(std::string_view text) {
    place(text.size(), text);
    position_ += text.size();
  }
  // The 7-byte and 13-byte fields: written whole at the position, which does not move;
  // advanceReport follows, and a step shorter than the field lets the next field replace
  // the field's tail.
  void putField(std::size_t width, std::string_view text) { place(width, text); }
  void advanceReport(std::uint64_t step) { position_ += step; }
  // A text laid out ahead with its fields blank, written at the position, which moves on by
  // its length; the caller writes each field's text over the bytes it returns.
  char* putTemplate(std::string_view text) {
    const auto at = static_cast<std::size_t>(position_);
    putText(text);
    return reinterpret_cast<char*>(room_.get() + at);
  }

  std::uint64_t position() const { return position_; }
  // Empty again, keeping its room.
  void clear() {
    size_ = 0;
    position_ = 0;
  }
  std::span<const std::uint8_t> bytes() const { return {room_.get(), size_}; }
  std::string_view text() const { return {reinterpret_cast<const char*>(room_.get()), size_}; }

 private:
  // The field goes straight into its place: the text cut to the width, then blanks; bytes
  // of it behind the output's end are appended (a gap before it is blanks too), the others
  // replace what is there. A lump's output is a thousand fields or more.
  void place(std::size_t width, std::string_view text) {
    const auto at = static_cast<std::size_t>(position_);
    const std::size_t end = at + width;
    if (roomSize_ < end) makeRoom(end);
    if (size_ < at) std::memset(room_.get() + size_, ' ', at - size_);
    if (size_ < end) size_ = end;
    const std::size_t shown = std::min(width, text.size());
    if (shown != 0) std::memcpy(room_.get() + at, text.data(), shown);
    if (shown < width) std::memset(room_.get() + at + shown, ' ', width - shown);
  }
  void makeRoom(std::size_t end);  // room for at least `end` bytes, the output kept
  // The output is the first size_ bytes of the room, which is grown ahead, in steps; what
  // lies behind them is never read, and so never filled.
  std::unique_ptr<std::uint8_t[]> room_;
  std::size_t roomSize_ = 0;
  std::size_t size_ = 0;
  std::uint64_t position_ = 0;
};

// The report file on its channel, opened at the first output of a WAD and kept open until
// the WAD is done, so that an output costs one write; between two WADs it is closed.
class ReportWriter {
 public:
  // Opens the report for appending, keeping its contents (a missing name is created empty);
  // when it is open already, nothing happens. A report that is the very file of the WAD
  // being read is refused with "Path/File access error" before anything is written.
  void openReport(common::Files& files, std::string_view reportName);
  // Where the next lump's output goes: behind the outputs still waiting to be written.
  ReportOutput& output() { return waiting_; }
  // The lump's output is whole. The outputs wait for the next map (writeWaiting), unless
  // they fill kWaitingBytes, when they are written at once: a WAD of unusual lumps, with no
  // THINGS lump to tell its maps apart, holds no more than that in memory.
  void lumpDone(common::Files& files);
  // The outputs waiting, with one write, which the system places at the end the report has
  // at that moment: behind whatever another program added to it meanwhile, which so lands
  // between two maps. A write cut short keeps the whole lumps it wrote and takes back the
  // rest: the report keeps every whole lump before it. Nothing waiting, nothing written.
  void writeWaiting(common::Files& files);
  bool waiting() const { return !waiting_.bytes().empty(); }
  // Closes the report; outputs still waiting are written first.
  void closeReport(common::Files& files);

  static constexpr std::size_t kWaitingBytes = 64 * 1024;

 private:
  ReportOutput waiting_;
  std::vector<std::size_t> lumpEnds_;  // where each waiting lump's output ends
};

}  // namespace report
