#include "report/report_writer.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"

namespace report {

// The field goes straight into its place: the text cut to the width, then blanks; bytes of
// it behind the output's end are appended (a gap before it is blanks too), the others
// replace what is there. A lump's output is a thousand fields or more, so room for a whole
// THINGS lump is made at the first.
void ReportOutput::place(std::size_t width, std::string_view text) {
  constexpr std::size_t kFirstRoom = 4096;
  const auto at = static_cast<std::size_t>(position_);
  const std::size_t end = at + width;
  if (room_.size() < end) room_.resize(std::max({end, 2 * room_.size(), kFirstRoom}));
  if (size_ < at) std::memset(room_.data() + size_, ' ', at - size_);
  size_ = std::max(size_, end);
  const std::size_t shown = std::min(width, text.size());
  std::uint8_t* field = room_.data() + at;
  if (shown != 0) std::memcpy(field, text.data(), shown);
  std::memset(field + shown, ' ', width - shown);
}

void ReportOutput::put1(std::string_view text) {
  place(1, text);
  position_ += 1;
}

void ReportOutput::put4(std::string_view text) {
  place(4, text);
  position_ += 4;
}

void ReportOutput::putText(std::string_view text) {
  place(text.size(), text);
  position_ += text.size();
}

void ReportOutput::putField(std::size_t width, std::string_view text) { place(width, text); }

void ReportOutput::advanceReport(std::uint64_t step) { position_ += step; }

void ReportWriter::openReport(common::Files& files, std::string_view reportName) {
  if (files.isOpen(kReportChannel)) return;
  files.openFile(reportName, kReportChannel, common::Access::ReadWrite);
  // Writing the report into the WAD that is being walked would change the very lumps
  // still to be read; such a report name is refused like a file that cannot be written.
  if (files.isOpen(kWadChannel) &&
      files.identity(kReportChannel) == files.identity(kWadChannel)) {
    files.closeFile(kReportChannel);
    throw common::Failure(common::Fault::PathFileAccess,
                          common::Location{common::Operation::OpenFile, kReportChannel});
  }
}

void ReportWriter::seekReportEnd(common::Files& files) {
  runningPosition_ = files.fileLength(kReportChannel) + 1;
}

void ReportWriter::write(common::Files& files, const ReportOutput& output) {
  if (!output.bytes().empty()) files.writeBytesAt(kReportChannel, runningPosition_, output.bytes());
  runningPosition_ += output.position();
}

void ReportWriter::closeReport(common::Files& files) { files.closeFile(kReportChannel); }

}  // namespace report
