#include "viewer/vistaro.h"

#include <string>
#include <string_view>

#include "common/program/failure.h"
#include "common/text/strings.h"
#include "core/wad.h"
#include "viewer/viewer_screens.h"
#include "viewer/viewer_session.h"

namespace viewer {

using common::Console;
using common::LineEnd;

const common::ProgramInfo kVistaro{
    "vistaro", "Heretic version of VISTARO",
    "usage: vistaro\n"
    "Shows what each map of a Heretic WAD holds, page by page. It takes no arguments;\n"
    "everything is asked in the dialogue.\n"};

namespace {

// The long tone of a refused WAD name or skill answer, the short one of an unrecognised
// keyword answer and of a missing file.
void longTone(Console& console) { console.tone(100, 20); }
void shortTone(Console& console) { console.tone(100, 10); }

std::string askKeyword(Console& console, std::string_view prompt) {
  return common::upperCase(console.askText(prompt));
}

// Title block and WAD prompt, asked again until the bare name ends in ".WAD".
void askWadName(Console& console, ViewerSession& session) {
  for (;;) {
    console.printText("Heretic version of VISTARO", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText(session.wadName, LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    session.wadName = console.askText("WAD File to be examined (.WAD): ");
    if (common::upperCase(session.wadName) == "SAME") session.wadName = session.previousWadName;
    if (common::upperCase(session.wadName) == "QUIT") console.endProgram();
    session.bareWadName = core::bareWadName(session.wadName);
    if (common::rightPart(session.bareWadName, 4) == ".WAD") return;
    console.printText("A WAD (.WAD) FILE", LineEnd::Yes);
    longTone(console);
  }
}

void askSkillChoice(Console& console, ViewerSession& session) {
  console.printText("", LineEnd::Yes);
  for (;;) {
    console.printText("Skill level(s) to examine", LineEnd::Yes);
    // Kept as it is: this menu says "smite-meister", where the report program's says
    // "Smartmeister" and the screens "smart-meister".
    console.printText(" 1) thou needeth a wet-nurse AND yellowbellies-r-us", LineEnd::Yes);
    console.printText(" 2) bringest them oneth", LineEnd::Yes);
    console.printText(" 3) thou art a smite-meister AND black plague possesses thee", LineEnd::Yes);
    console.printText(" 4) 1 AND 2", LineEnd::Yes);
    console.printText(" 5) 2 AND 3", LineEnd::Yes);
    console.printText(" 6) 1 AND 3", LineEnd::Yes);
    console.printText(" 7) ALL (1, 2 and 3)", LineEnd::Yes);
    const std::int16_t answer = console.askWholeNumber("TYPE A NUMBER (1 to 7)");
    if (answer >= 1 && answer <= 7) {
      session.skillChoice = answer;
      return;
    }
    console.printText("THAT IS NOT 1 to 7", LineEnd::Yes);
    longTone(console);
  }
}

void askMultiplayer(Console& console, ViewerSession& session) {
  console.printText("", LineEnd::Yes);
  for (;;) {
    const std::string answer =
        askKeyword(console, "DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)");
    if (answer == "N" || answer == "NO" || answer == "Y" || answer == "YES") {
      session.multiplayer =
          answer[0] == 'Y' ? core::Multiplayer::Include : core::Multiplayer::Exclude;
      console.printText("", LineEnd::Yes);
      return;
    }
    if (answer == "QUIT") console.endProgram();
    shortTone(console);
  }
}

void askPace(Console& console, ViewerSession& session) {
  for (;;) {
    const std::string answer =
        askKeyword(console, "DO YOU WISH TO USE (S)LOW, (M)EDIUM OR (F)AST VIEW (S/M/F)");
    if (answer == "S") session.pace = ViewPace::Slow;
    if (answer == "M") session.pace = ViewPace::Medium;
    if (answer == "F") session.pace = ViewPace::Fast;
    if (answer == "S" || answer == "M" || answer == "F") return;
    if (answer == "QUIT") console.endProgram();
    shortTone(console);
  }
}

// Opens the WAD and returns its length; 0 for a missing or empty file. Any other failure
// to open it (a bad name, a missing folder, a folder or device, a lock) ends the program
// through the failure report.
std::uint64_t openWad(common::Files& files, const std::string& name) {
  files.openFile(name, kWadChannel, common::Access::ReadOnly);
  return files.fileLength(kWadChannel);
}

// The last question of a pass; returns when another file is to be viewed.
void askAnotherFile(Console& console) {
  for (;;) {
    console.clearScreen();
    for (int i = 0; i < 3; ++i) console.printText("", LineEnd::Yes);
    const std::string answer = askKeyword(console, "DO YOU WISH TO VIEW ANOTHER FILE? (Y/N)");
    if (answer == "N" || answer == "NO") console.endProgram();
    if (answer == "Y" || answer == "YES") return;
    // QUIT is no answer to this question.
    shortTone(console);
  }
}

}  // namespace

void runVistaro(Console& console, common::Files& files) {
  ViewerSession session;
  for (;;) {
    session.multiplayer = core::Multiplayer::Exclude;
    session.mapId = core::MapId{};
    console.clearScreen();

    askWadName(console, session);
    askSkillChoice(console, session);
    askMultiplayer(console, session);
    askPace(console, session);

    console.clearScreen();
    const std::uint64_t length = openWad(files, session.wadName);
    if (length == 0) {
      shortTone(console);
      console.printText("MISSPELLED OR MISSING FILE", LineEnd::Yes);
      console.askText("PRESS <enter> TO REDO FROM THE BEGINNING");
      files.closeFile(kWadChannel);
      continue;
    }

    console.printText(session.bareWadName, LineEnd::No);
    console.printText(" contains", LineEnd::No);
    console.printNumber(static_cast<std::int64_t>(length), LineEnd::No);
    console.printText("bytes.", LineEnd::Yes);
    console.askText("<enter>");  // any answer, QUIT included, starts the walk

    ViewerHandlers handlers(console, files, session);
    core::walkDirectory(files, kWadChannel, session.mapId, handlers);

    files.closeFile(kWadChannel);
    session.previousWadName = session.wadName;
    askAnotherFile(console);
  }
}

}  // namespace viewer
