#pragma once
// Files named by the machine's own paths, as they are typed on a command line: no DOS-like
// name rules, nothing created, nothing locked. Used where a program is given paths rather
// than asking for names.

#include <cstddef>
#include <memory>
#include <string>

#include "common/files/file_system.h"

namespace common {

// Opens a plain file read-only; anything else (a folder, a FIFO, a device) is refused without
// being opened for reading. On failure returns nullptr and the reason ("Permission denied").
std::unique_ptr<OpenFile> openPlainFile(const std::string& path, std::string& reason);

// A read-write file of the machine's temporary folder that no other program can name and that
// is gone when it is closed, for data too large to hold in memory.
std::unique_ptr<OpenFile> makeScratchFile(std::string& reason);

// A shared library of the machine, loaded when it is first needed rather than at the start of
// every run. Once loaded it stays for the rest of the run, also when this handle goes: the
// libraries behind some (the sound card's plugins) are not made to be unloaded.
class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  // The address of the named function, or nullptr.
  virtual void* symbol(const char* name) = 0;
};
// Loads a library by its file name ("libarchive.so.13"); on failure returns nullptr and the
// reason.
std::unique_ptr<SharedLibrary> loadSharedLibrary(const std::string& name, std::string& reason);

// While it lives, the C library takes the calling thread's text as UTF-8, so that a library
// that converts names into the locale's encoding keeps UTF-8 names whole; the program's own
// locale and the other threads are left as they are.
class Utf8ThreadText {
 public:
  Utf8ThreadText();
  ~Utf8ThreadText();
  Utf8ThreadText(const Utf8ThreadText&) = delete;
  Utf8ThreadText& operator=(const Utf8ThreadText&) = delete;

 private:
  void* utf8_ = nullptr;
  void* previous_ = nullptr;
};

// From now on an interrupt (Ctrl+C) or a request to end first erases the line the cursor
// stands on in the terminal of standard error, then ends the program as it would have ended;
// a signal that is ignored stays ignored.
void eraseErrorLineWhenInterrupted();

// Whether standard output or standard error is a terminal.
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();
// The width in columns of the terminal of standard error; 0 when it is not known.
std::size_t standardErrorColumns();

}  // namespace common
