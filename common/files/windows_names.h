#pragma once
// How a name typed or listed in code page 437 reaches the Windows file system: as UTF-16,
// with the names Windows keeps for its devices told apart before anything is opened. The
// rules need no system call, so they are built and tested on every system.

#include <string>
#include <string_view>

namespace common {

// The UTF-16 form of a name of code page 437 bytes: ASCII stays as it is, every byte above
// 127 becomes the character that the PC screen shows for it (0x82 is U+00E9, e acute).
std::wstring wideName(std::string_view cp437);

// The UTF-8 form of UTF-16 text from the system (a command-line argument): a half of a
// surrogate pair, which has no UTF-8 form, becomes U+FFFD, never an error.
std::string utf8Text(std::u16string_view units);

// Whether the last component of a name is one of the devices that Windows finds in every
// folder: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$, in any letter
// case, with or without an extension ("C:\WADS\nul.wad" is the null device).
bool namesDevice(std::string_view name);

// Whether the name reaches into the device namespace ("\\.\C:", "\\.\pipe\x") rather than
// into a folder; the "\\?\" form of a long path is a folder path and is not.
bool namesDeviceSpace(std::string_view name);

// Whether a ":" stands anywhere but right behind a leading drive letter: Windows would take
// "E1.WAD:x" for a hidden stream inside E1.WAD.
bool hasStrayColon(std::string_view name);

}  // namespace common
