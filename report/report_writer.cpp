#include "report/report_writer.h"

#include <algorithm>

#include "common/failure.h"

namespace report {

// The field goes straight into its place: the text cut to the width, then blanks; bytes of
// it behind the output's end are appended, the others replace what is there. A lump's output
// is a thousand fields or more, so room for a whole THINGS lump is made at the first.
void ReportOutput::place(std::size_t width, std::string_view text) {
  constexpr std::size_t kFirstRoom = 4096;
  const auto at = static_cast<std::size_t>(position_);
  const std::size_t end = at + width;
  if (bytes_.capacity() < end) bytes_.reserve(std::max({end, 2 * bytes_.capacity(), kFirstRoom}));
  if (bytes_.size() < at) bytes_.resize(at, ' ');
  const std::size_t shown = std::min(width, text.size());
  const std::size_t held = std::min(end, bytes_.size()) - at;  // bytes of the field replaced
  std::uint8_t* field = bytes_.data() + at;
  std::size_t i = 0;
  for (; i < held; ++i) field[i] = i < shown ? static_cast<std::uint8_t>(text[i]) : ' ';
  for (; i < shown; ++i) bytes_.push_back(static_cast<std::uint8_t>(text[i]));
  for (; i < width; ++i) bytes_.push_back(' ');
}

void ReportOutput::put1(std::string_view text) {
  place(1, text);
  position_ += 1;
}

void ReportOutput::put4(std::string_view text) {
  place(4, text);
  position_ += 4;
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
