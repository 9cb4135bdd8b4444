#include "report/report_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/program/failure.h"

namespace report {

// Room for a whole THINGS lump is made at the first field.
void ReportOutput::makeRoom(std::size_t end) {
  constexpr std::size_t kFirstRoom = 4096;
  const std::size_t grown = std::max({end, 2 * roomSize_, kFirstRoom});
  std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[grown]);
  if (size_ != 0) std::memcpy(room.get(), room_.get(), size_);
  room_ = std::move(room);
  roomSize_ = grown;
}

void ReportWriter::openReport(common::Files& files, std::string_view reportName) {
  if (files.isOpen(kReportChannel)) return;
  files.openFile(reportName, kReportChannel, common::Access::Append);
  // Writing the report into the WAD that is being walked would change the very lumps
  // still to be read; such a report name is refused like a file that cannot be written.
  if (files.isOpen(kWadChannel) && files.identity(kReportChannel) == files.identity(kWadChannel)) {
    files.closeFile(kReportChannel);
    throw common::Failure(common::Fault::PathFileAccess,
                          common::Location{common::Operation::OpenFile, kReportChannel});
  }
}

void ReportWriter::lumpDone(common::Files& files) {
  // Every output ends at its running position, so the next one starts at the end.
  assert(waiting_.position() == waiting_.bytes().size());
  lumpEnds_.push_back(waiting_.bytes().size());
  if (waiting_.bytes().size() >= kWaitingBytes) writeWaiting(files);
}

void ReportWriter::writeWaiting(common::Files& files) {
  if (!waiting()) return;
  // The write is made once, whole or cut short: nothing waits behind it either way.
  const auto forget = [this] {
    waiting_.clear();
    lumpEnds_.clear();
  };
  try {
    files.appendBytes(kReportChannel, waiting_.bytes(), lumpEnds_);
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

void ReportWriter::closeReport(common::Files& files) {
  writeWaiting(files);
  files.closeFile(kReportChannel);
}

}  // namespace report
