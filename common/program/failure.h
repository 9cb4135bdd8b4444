#pragma once
// Failures that end a program through the failure report, and the ways a program ends.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

// The unhandled failures; each ends the program through the failure report.
enum class Fault {
  BadFileName,          // a name the file system cannot accept (* ? < > | ")
  BadFileNameOrNumber,  // an empty file name
  PathNotFound,         // a folder named in the file name does not exist
  PathFileAccess,       // exists but cannot be opened with the asked access, or I/O refused
  PermissionDenied,     // locked by another program
  TooManyFiles,         // no room for another directory entry
  DiskFull,             // fewer bytes written than asked
  BadRecordNumber,      // a byte position below 1
  IllegalFunctionCall,  // a string operation outside its range
};

// The message text shown in the failure report, e.g. "Path not found".
std::string_view faultMessage(Fault fault);

// Identifies the failing step: the operation and, below it, the channel or call site.
// Shown as four and four hexadecimal digits, "0A01:0002".
enum class Operation : std::uint16_t {
  OpenFile = 0x0A01,
  FileLength = 0x0A02,
  ReadBytes = 0x0A03,
  WriteBytes = 0x0A04,
  CloseFile = 0x0A05,
  StringOperation = 0x0B01,
};

struct Location {
  Operation operation = Operation::OpenFile;
  std::uint16_t site = 0;  // the channel number for file operations
};

std::string locationText(Location location);  // "0A01:0002"

// Thrown by an operation that fails in a way the programs do not handle.
class Failure : public std::runtime_error {
 public:
  Failure(Fault fault, Location where);
  Fault fault() const { return fault_; }
  Location where() const { return where_; }

 private:
  Fault fault_;
  Location where_;
};

// Thrown by endProgram (status 0) and caught by the program runner, which closes
// the files and cuts off a sounding tone.
struct ProgramEnd {
  int status = 0;
};

// Ctrl+C while an answer is typed (or SIGINT in the stream front end).
struct BreakRequested {};

// Standard input ended while the program waited for an answer.
struct InputEnded {};

}  // namespace common
