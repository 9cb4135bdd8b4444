// A small program for the real-terminal checks: it paints all 256 glyphs, asks a question
// again and again and shows each answer with its bytes. QUIT ends it, FAIL ends it through
// the failure report, TONE sounds a tone, LONG prints a long run of lines without a wait.

#include <cstdio>
#include <string>

#include "common/program/failure.h"
#include "common/program/program.h"
#include "platform/platform.h"

namespace {

void paintGlyphs(common::Screen& screen) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int high = 0; high < 16; ++high) {
    screen.setCursor(high + 1, 1);
    screen.writeText(std::string{kHex[high], '_', ' ', '|'});
    for (int low = 0; low < 16; ++low) screen.writeCell(static_cast<std::uint8_t>(high * 16 + low));
    screen.writeText("|");
  }
  // The last cell of the screen: drawing it must not scroll the terminal.
  screen.setCursor(25, 80);
  screen.writeCell('#');
}

std::string hexBytes(const std::string& text) {
  std::string out;
  for (const char c : text) {
    char cell[4];
    std::snprintf(cell, sizeof cell, " %02X", static_cast<unsigned char>(c));
    out += cell;
  }
  return out;
}

void body(common::Console& console, common::Files&) {
  std::string last;
  bool answered = false;
  for (;;) {
    console.clearScreen();
    paintGlyphs(console.screen());
    console.screen().setCursor(18, 1);
    if (answered) {
      console.printText("Accepted: [" + last + "]", common::LineEnd::Yes);
      console.printText("Bytes:" + hexBytes(last), common::LineEnd::Yes);
    } else {
      console.printText("READY", common::LineEnd::Yes);
    }
    console.screen().setCursor(21, 1);
    last = console.askText("Prompt");
    answered = true;
    if (last == "QUIT") console.endProgram();
    if (last == "FAIL") throw common::Failure(common::Fault::PathNotFound, {});
    if (last == "TONE") console.tone(100, 10);
    if (last == "LONG") {
      console.clearScreen();
      for (int i = 1; i <= 3000; ++i)
        console.printText("line " + std::to_string(i), common::LineEnd::Yes);
      console.askText("More");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const common::ProgramInfo info{"probe", "Terminal probe", ""};
  return platform::runMain(info, argc, argv, body);
}
