#pragma once
// The name rules that the disk and the memory file systems share, so that names typed for
// DOS and listings made on DOS work: both "\" and "/" separate folders, a drive prefix such
// as "C:" is an ordinary part of the name, and a name without an exact match takes the one
// entry of its folder that matches it without regard to letter case.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

namespace common {

// The longest folder or file name, in bytes, that a file system holds.
inline constexpr std::size_t kMaxComponent = 255;

// The fault of a name that no file system accepts: the empty name is "Bad file name or
// number"; a name holding * ? < > | " or a NUL byte, or a component longer than
// kMaxComponent, is "Bad file name". Any other byte, UTF-8 sequences included, is allowed.
std::optional<Fault> nameFault(std::string_view name);

// A name split at its separators. Doubled separators count as one; "." and ".." are kept
// as components for the file system to follow.
struct DosName {
  bool fromRoot = false;             // a leading "\" or "/"
  std::vector<std::string> folders;  // the folders to walk through, in order
  std::string leaf;                  // the last component; empty when the name ends in a separator
  bool operator==(const DosName&) const = default;
};
DosName splitDosName(std::string_view name);

// Letter case is ignored for the ASCII letters only; every other byte must be equal.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// The entry of a folder that a typed component names: the exact entry when there is one,
// else the only entry that matches without regard to letter case. Several such entries
// and no exact one name nothing, so a folder is then not found and a file is created
// with the name as typed, never one of the lookalikes picked by chance.
std::optional<std::string> matchEntry(std::string_view wanted,
                                      std::span<const std::string> entries);

}  // namespace common
