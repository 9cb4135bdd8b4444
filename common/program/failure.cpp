/*
 * Turns a fault and its location into the text of a report, and carries both in an exception whose
 * `what()` is the fault's message.
 */
#include "common/program/failure.h"

#include <cstdio>

namespace common {

std::string_view faultMessage(Fault fault) {
  switch (fault) {
    case Fault::BadFileName:
      return "Bad file name";
    case Fault::BadFileNameOrNumber:
      return "Bad file name or number";
    case Fault::PathNotFound:
      return "Path not found";
    case Fault::PathFileAccess:
      return "Path/File access error";
    case Fault::PermissionDenied:
      return "Permission denied";
    case Fault::TooManyFiles:
      return "Too many files";
    case Fault::DiskFull:
      return "Disk full";
    case Fault::BadRecordNumber:
      return "Bad record number";
    case Fault::IllegalFunctionCall:
      return "Illegal function call";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "Illegal function call";
}

std::string locationText(Location location) {
  char text[16];
  // Both parts are 16 bits wide, so nine characters and the terminator always fit: CloseFile on
  // channel 3 gives "0A05:0003".
  std::snprintf(text, sizeof text, "%04X:%04X",
                static_cast<unsigned>(static_cast<std::uint16_t>(location.operation)),
                static_cast<unsigned>(location.site));
  return text;
}

Failure::Failure(Fault fault, Location where)
    : std::runtime_error(std::string(faultMessage(fault))), fault_(fault), where_(where) {}

}  // namespace common
