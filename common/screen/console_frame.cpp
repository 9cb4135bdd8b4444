#include "common/screen/console_frame.h"

#include <cstdint>

namespace common {
namespace {

using Step = ConsoleDrawStep;
using Kind = Step::Kind;

constexpr char kEsc = '\x1b';

bool isParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }

// The two numbers of "r;c", each 1 when left out.
void rowAndColumn(std::string_view params, int& row, int& column) {
  int values[2] = {0, 0};
  std::size_t index = 0;
  for (const char c : params) {
    if (c == ';') {
      if (++index > 1) break;
    } else if (c >= '0' && c <= '9' && values[index] < 10000) {
      values[index] = values[index] * 10 + (c - '0');
    }
  }
  row = values[0] > 0 ? values[0] : 1;
  column = values[1] > 0 ? values[1] : 1;
}

// One UTF-8 character from `frame` at `i` (moved past it); a broken one counts as one
// blank cell, so that the cells after it stay in their columns.
char16_t nextCharacter(std::string_view frame, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(frame[i++]);
  int more = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    c = lead & 0x0F;
  } else {
    return u' ';  // the glyphs of the screen all lie within 16 bits
  }
  for (int k = 0; k < more; ++k) {
    if (i >= frame.size() || (static_cast<std::uint8_t>(frame[i]) & 0xC0) != 0x80) return u' ';
    c = (c << 6) | (static_cast<std::uint8_t>(frame[i++]) & 0x3F);
  }
  return static_cast<char16_t>(c);
}

class Reader {
 public:
  std::vector<Step> read(std::string_view frame) {
    std::size_t i = 0;
    while (i < frame.size()) {
      const char c = frame[i];
      if (c == kEsc && i + 1 < frame.size() && frame[i + 1] == '[') {
        i = sequence(frame, i + 2);
      } else if (c == kEsc) {
        ++i;  // no other escape is ever sent
      } else if (c == '\a') {
        placeCursor();
        steps_.push_back(Step::of(Kind::Bell));
        ++i;
      } else if (c == '\r') {
        column_ = 1;
        moved_ = true;
        textOpen_ = false;  // what follows is drawn from the row's start, over what was drawn
        ++i;
      } else if (c == '\n') {
        placeCursor();
        steps_.push_back(Step::of(Kind::NewLine));
        ++i;
      } else {
        const char16_t glyph = nextCharacter(frame, i);
        if (!textOpen_) {
          steps_.push_back(Step::cells(row_, column_, {}));
          textOpen_ = true;
        }
        steps_.back().text += glyph;
        ++column_;
        moved_ = true;
      }
    }
    placeCursor();
    return std::move(steps_);
  }

 private:
  // Reads a CSI sequence from its parameters on; returns the index behind it.
  std::size_t sequence(std::string_view frame, std::size_t i) {
    const std::size_t start = i;
    while (i < frame.size() && isParameter(frame[i])) ++i;
    const std::string_view params = frame.substr(start, i - start);
    const std::size_t middle = i;
    while (i < frame.size() && isIntermediate(frame[i])) ++i;
    const std::string_view intermediates = frame.substr(middle, i - middle);
    if (i >= frame.size()) return i;
    const char final = frame[i++];
    textOpen_ = false;
    if (final == 'H' && intermediates.empty()) {
      rowAndColumn(params, row_, column_);
      moved_ = true;
    } else if (final == 'J' && params == "2") {
      steps_.push_back(Step::of(Kind::Clear));
    } else if ((final == 'h' || final == 'l') && params == "?25") {
      if (final == 'h') placeCursor();
      steps_.push_back(Step::of(final == 'h' ? Kind::ShowCursor : Kind::HideCursor));
    } else if (final == 'q' && intermediates == " ") {
      steps_.push_back(Step::shaped(params == "2" || params == "1"    ? Step::Shape::Block
                                    : params.empty() || params == "0" ? Step::Shape::Usual
                                                                      : Step::Shape::Underline));
    }
    // Autowrap on and off (?7) means nothing to a console drawn cell by cell.
    return i;
  }

  void placeCursor() {
    textOpen_ = false;
    if (!moved_) return;
    moved_ = false;
    steps_.push_back(Step::at(Kind::MoveCursor, row_, column_));
  }

  std::vector<Step> steps_;
  int row_ = 1;
  int column_ = 1;
  bool moved_ = false;
  bool textOpen_ = false;
};

}  // namespace

std::vector<ConsoleDrawStep> consoleDrawSteps(std::string_view frame) {
  return Reader().read(frame);
}

}  // namespace common
