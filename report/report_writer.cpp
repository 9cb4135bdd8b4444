#include "report/report_writer.h"

#include <algorithm>

#include "common/failure.h"
#include "common/number_text.h"

namespace report {

void ReportOutput::place(std::size_t width, std::string_view text) {
  const std::string field = common::setField(width, text);
  const std::uint64_t end = position_ + width;
  if (bytes_.size() < end) bytes_.resize(end, ' ');
  std::copy(field.begin(), field.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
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
