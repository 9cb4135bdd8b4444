#pragma once
// Everything a port defines: each system's folder (platform/posix/, platform/windows/) holds
// one file of each name below, and that file defines the functions listed under its name.
// Portable code reaches the machine only through these; the interfaces they hand out
// (ConsoleDevice, Speaker, FileSystem, OpenFile) and the rules that need no system call
// (the DOS-like names, the Windows name rules, the choice of tone output) live in common/.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console/console_device.h"
#include "common/files/dos_names.h"
#include "common/files/file_system.h"
#include "common/program/program.h"
#include "common/tones/tones.h"

namespace platform {

// --- start_up.cpp ---

// The program's arguments as UTF-8 text, for main to hand on in place of its own. On Windows
// they are read as the wide text the system keeps, since main's own are in the ANSI code page,
// which cannot hold every name; a character that has no UTF-8 form (half of a surrogate pair)
// becomes U+FFFD; and "/?", which asks a Windows program for its usage, is "--help". Elsewhere
// they are main's own bytes.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);  // start_up.cpp
  int count() const { return static_cast<int>(texts_.size()); }
  char** values() { return pointers_.data(); }  // count() texts, then a null pointer

 private:
  void keep(std::vector<std::string> texts) {
    texts_ = std::move(texts);
    pointers_.clear();
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }

  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// main(): the command line, then the terminal front end when standard input and output are
// both a terminal (on Windows the console), else the stream front end with its signals, on
// the machine's own file system with the drives that the environment maps.
int runMain(const common::ProgramInfo& info, int argc, char** argv,
            const common::ProgramBody& body);

// A file-size limit (ulimit -f) makes a write that crosses it come back short, answered as a
// full disk, instead of ending the program in the middle of it; called first thing in main.
void answerFileSizeLimitAsFullDisk();

// --- terminal_device.cpp ---

// The terminal front end on the terminal of standard input and output, with the tones that
// the sound setting chooses (chooseTones). Null when the terminal cannot be set up (the
// caller then uses the stream front end).
std::unique_ptr<common::ConsoleDevice> makeTerminalDevice();

// --- sound_card.cpp ---

// Tones through the machine's sound output. Null when there is none or it does not open.
// A tone starts within a few tens of milliseconds, plays on a thread of its own and is cut
// off by stop() or the destruction; a device that fails later reports failed(), and the
// tones it took but never played (takeUnplayed).
std::unique_ptr<common::Speaker> openSoundCard();

// --- stream_device.cpp ---

// The stream front end on standard input and output, bytes in and bytes out as they are.
std::unique_ptr<common::ConsoleDevice> makeStreamDevice();

// Lets the system's break (Ctrl+C, and Ctrl+Break on Windows) act as a break while the stream
// front end runs: a wait for input is cut short and the Console ends the program with
// "*Break*", status 130. On POSIX systems SIGTERM and SIGHUP do the same (status 143 and 129),
// between two report writes rather than inside one, and a closed output pipe no longer kills
// the program halfway through writing its report either: output that cannot be written is
// dropped and the run goes on to its normal end.
void installStreamSignals();

// --- disk_file_system.cpp ---

// The machine's own file system behind DOS-like names, with the drives that the environment
// mapped.
std::unique_ptr<common::FileSystem> makeDiskFileSystem(common::DriveMap drives = {});

// Files named by the machine's own paths, as they are typed on a command line: no DOS-like
// name rules, nothing created, nothing locked. Used where a program is given paths rather
// than asking for names.

// Opens a plain file read-only; anything else (a folder, a FIFO, a device) is refused without
// being opened for reading. On failure returns nullptr and the reason ("Permission denied").
std::unique_ptr<common::OpenFile> openPlainFile(const std::string& path, std::string& reason);

// What a path names when the census is given it: a folder (a link to one followed), anything
// else, or nothing it can look at (Missing, with the reason: "No such file or directory").
enum class PathKind { Missing, Folder, Other };
PathKind pathKind(const std::string& path, std::string& reason);

// One entry of a folder as the census walks it. A link to a folder is told apart from a
// folder, so that the walk never follows one into a loop; any other link is an entry like
// a file, and opening it opens what it leads to.
struct FolderEntry {
  enum class Kind { Folder, LinkToFolder, Other };
  Kind kind = Kind::Other;
  std::string name;  // UTF-8
  // False when the system's name has no UTF-8 form (on Windows a name may hold half of a
  // surrogate pair); `name` then shows it with U+FFFD in that place, and it names nothing.
  bool exact = true;
};
// The entries of the folder but "." and "..", in the system's order. False, with the reason,
// when it cannot be read; the entries read before a failure halfway are kept.
bool readFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& reason);

// The path of an entry of the folder, joined by the system's separator ("\" on Windows,
// "/" elsewhere); a separator that ends the folder's path is not doubled.
std::string joinPath(const std::string& folder, const std::string& name);

// A read-write file of the machine's temporary folder that no other program can name and that
// is gone when it is closed, for data too large to hold in memory. Bytes skipped rather than
// written read as 0 and, where the file system allows, take no room (a sparse file).
std::unique_ptr<common::OpenFile> makeScratchFile(std::string& reason);

// --- process.cpp ---

// A shared library of the machine, loaded when it is first needed rather than at the start of
// every run. Once loaded it stays for the rest of the run, also when this handle goes: the
// libraries behind some (the sound card's plugins) are not made to be unloaded.
class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  // The address of the named function, or nullptr.
  virtual void* symbol(const char* name) = 0;
};
// Loads a library by its file name ("libasound.so.2"); on failure returns nullptr and the
// reason.
std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason);

// While it lives, standard output and standard error take the census's bytes as they are:
// on Windows no CR is put before an LF, and a console among them shows the UTF-8 it is given
// in its glyphs, its output code page handed back when this goes and when the program is
// ended from outside (Ctrl+C, Ctrl+Break, the window closed). Elsewhere it changes nothing.
class CensusStandardStreams {
 public:
  CensusStandardStreams();   // process.cpp
  ~CensusStandardStreams();  // process.cpp
  CensusStandardStreams(const CensusStandardStreams&) = delete;
  CensusStandardStreams& operator=(const CensusStandardStreams&) = delete;
};

// Puts `line` (one row of UTF-8 text, no line end) in place of the line the cursor stands on
// in the terminal of standard error, the cursor behind it; an empty line takes the line away.
// A Windows console gets it through the console's own calls, as it shows no escape sequences.
void showErrorLine(std::string_view line);

// From now on an interrupt (Ctrl+C, and Ctrl+Break on Windows), a request to end (SIGTERM)
// or a hang-up (SIGHUP) does not end the program: it is only noted, and interruptionStatus()
// tells the status the program is to end with (130, 143, 129), so that it can end where its
// output is whole. A signal that is ignored stays ignored. A closed console window still ends
// the program at once.
void watchInterruptions();
// 0 until an interruption was noted.
int interruptionStatus();

// Reads standard input, as bytes whatever the system: the bytes read into the buffer, 0 at
// its end or when the read failed (failed is then true).
std::size_t readStandardInput(std::span<std::uint8_t> buffer, bool& failed);

// The processors the process may run on (its affinity), at least 1.
std::size_t usableProcessors();

// Whether standard output or standard error is a terminal.
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();
// The width in columns of the terminal of standard error; 0 when it is not known.
std::size_t standardErrorColumns();

}  // namespace platform
