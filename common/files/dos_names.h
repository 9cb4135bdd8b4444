#pragma once
// The name rules that the disk and the memory file systems share, so that names typed for
// DOS and listings made on DOS work: both "\" and "/" separate folders, a drive prefix such
// as "C:" stands for the folder mapped to that drive (and is an ordinary part of the name
// when none is), the code page 437 bytes of a name reach the machine as UTF-8, and a name
// without an exact match takes the one entry of its folder that matches it without regard
// to letter case.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/program/failure.h"

namespace common {

// The longest folder or file name, in bytes, that a file system holds.
inline constexpr std::size_t kMaxComponent = 255;

// The folders that drive letters stand for, as DOS emulators mount a folder as a drive.
// The environment sets them: CENSUS_DRIVE_C=/home/me/dos maps C:.
class DriveMap {
 public:
  static constexpr std::string_view kVariablePrefix = "CENSUS_DRIVE_";

  // From the environment's "NAME=value" entries: CENSUS_DRIVE_ and one letter, in either
  // case (the upper-case name wins when both are set); an empty value maps nothing.
  static DriveMap fromEnvironment(std::span<const std::string> entries);

  // The folder is a name of the machine's own: "/" separates, bytes are taken as they are.
  // An empty folder maps nothing.
  void map(char letter, std::string folder);
  const std::string* folderOf(char letter) const;  // null when the drive is not mapped

 private:
  std::array<std::optional<std::string>, 26> folders_;
};

// A name split at its separators. Doubled separators count as one; "." and ".." are kept
// as components for the file system to follow.
struct DosName {
  bool fromRoot = false;             // a leading "\" or "/"
  std::vector<std::string> folders;  // the folders to walk through, in order
  std::string leaf;                  // the last component; empty when the name ends in a separator
  bool operator==(const DosName&) const = default;
};
DosName splitDosName(std::string_view name);

// A typed or listed name as the machine's file system takes it: a mapped drive prefix
// ("C:\", "c:/", "C:") replaced by its folder, every byte above 127 of the rest turned from
// code page 437 into UTF-8. The fault of a name that no file system accepts: the empty name
// is "Bad file name or number"; a name holding * ? < > | " or a NUL byte, or a component
// longer than kMaxComponent bytes once in UTF-8, is "Bad file name".
std::optional<Fault> machineName(std::string_view name, const DriveMap& drives, DosName& out);

// The fault machineName gives a name with no drive mapped, if any.
std::optional<Fault> nameFault(std::string_view name);

// Letter case is ignored for the ASCII letters only; every other byte must be equal.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// The entry of a folder that a typed component names: the exact entry when there is one,
// else the only entry that matches without regard to letter case. Several such entries
// and no exact one name nothing, so a folder is then not found and a file is missing (and
// created with the name as typed when it is written), never one of the lookalikes picked
// by chance.
std::optional<std::string> matchEntry(std::string_view wanted,
                                      std::span<const std::string> entries);

// A folder's entries arranged for matchEntry's look-up, so that a listing of thousands of
// names read against one folder costs one reading of it rather than one per name.
class FolderIndex {
 public:
  explicit FolderIndex(std::span<const std::string> entries);
  // What matchEntry(wanted, entries) gives.
  std::optional<std::string> match(std::string_view wanted) const;
  std::size_t size() const { return count_; }

 private:
  // The entries under their names with the ASCII letters upper-cased.
  std::unordered_map<std::string, std::vector<std::string>> folded_;
  std::size_t count_ = 0;
};

}  // namespace common
