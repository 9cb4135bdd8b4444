// A small program for the console checks under Wine: it gives its console a state of its
// own choosing (code pages, input and output modes, the cursor's size), runs a program on
// that console and waits for it, and writes the state as it found it before and after, one
// line each, to a file: "before in=... out=... cp=... outcp=... cursor=...". The program
// run must hand back what it changed, however it ends; the check compares the two lines.
// Usage: console_state FILE PROGRAM [ARGS...]. Exits with the program's status, or 2 when
// the console cannot be read or the program not started.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct State {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT codePage = 0;
  UINT outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
};

bool read(State& state) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  state.codePage = ::GetConsoleCP();
  state.outputCodePage = ::GetConsoleOutputCP();
  return ::GetConsoleMode(input, &state.inputMode) && ::GetConsoleMode(output, &state.outputMode) &&
         ::GetConsoleCursorInfo(output, &state.cursor);
}

void write(std::FILE* file, const char* when, const State& s) {
  std::fprintf(file, "%s in=%#lx out=%#lx cp=%u outcp=%u cursor=%lu,%d\n", when,
               static_cast<unsigned long>(s.inputMode), static_cast<unsigned long>(s.outputMode),
               s.codePage, s.outputCodePage, static_cast<unsigned long>(s.cursor.dwSize),
               s.cursor.bVisible ? 1 : 0);
}

// A command line that hands each argument over as it is (none holds a quote).
std::string commandLine(int argc, char** argv) {
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += argv[i];
    line += '"';
  }
  return line;
}

// Ctrl+C and Ctrl+Break reach every program on the console: they are for the one run here,
// and this one waits for it to end. (A handler, not the flag that ignores Ctrl+C, which the
// program run would inherit.)
BOOL WINAPI onControl(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: console_state FILE PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  // A state no program would set by chance: line input with echo and insert mode, a code
  // page other than the PC's, and a cursor half a cell tall.
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                              ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS);
  ::SetConsoleCP(850);
  ::SetConsoleOutputCP(850);
  const CONSOLE_CURSOR_INFO half{50, TRUE};
  ::SetConsoleCursorInfo(output, &half);

  ::SetConsoleCtrlHandler(onControl, TRUE);
  State before;
  if (!read(before)) return 2;
  std::string line = commandLine(argc, argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 2;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  State after;
  read(after);

  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr) return 2;
  write(file, "before", before);
  write(file, "after", after);
  std::fclose(file);
  return static_cast<int>(status);
}
