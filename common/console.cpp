/*
 * Gives the console operations empty bodies: what is printed goes nowhere, questions return at
 * once with an empty string or 0, and endProgram alone has an effect, throwing ProgramEnd with 0.
 */
#include "common/console.h"

#include "common/failure.h"

namespace common {

Console::Console(ConsoleDevice& device)
    : device_(device), tones_(device.clock(), device.speaker(), device.toneTiming()) {}
void Console::printText(std::string_view, LineEnd) {}
void Console::printNumber(float, LineEnd) {}
void Console::printNumber(std::int64_t, LineEnd) {}
void Console::printCount(std::uint64_t, LineEnd) {}
void Console::moveToColumn(int) {}
void Console::clearScreen() {}
std::string Console::askText(std::string_view) { return {}; }
std::int16_t Console::askWholeNumber(std::string_view) { return 0; }
void Console::tone(int, double) {}
void Console::endProgram() { throw ProgramEnd{0}; }

}  // namespace common
