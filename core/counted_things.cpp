/*
 * Checks the table of counted things while compiling and builds the heading and label texts of its
 * sections. The label code relies on those checks: it uses section values as indexes and appends
 * labels in table order, so a row out of place stops the build instead of shifting a column.
 */
#include "core/counted_things.h"

namespace core {

namespace {

constexpr bool countersInTableOrder() {
  for (std::size_t i = 0; i < kCountedThings.size(); ++i) {
    if (static_cast<std::size_t>(kCountedThings[i].counter) != i) return false;
  }
  return true;
}
static_assert(countersInTableOrder(), "row n of the table is counter n");

constexpr bool sectionsOneAfterTheOther() {
  for (std::size_t i = 1; i < kCountedThings.size(); ++i) {
    if (kCountedThings[i].section < kCountedThings[i - 1].section) return false;
  }
  return true;
}
static_assert(sectionsOneAfterTheOther(), "a section's counters stand together, in report order");

constexpr bool labelsFitTheirCells() {
  for (const CountedThing& thing : kCountedThings) {
    const bool start = thing.section == Section::Starts;
    // One comparison covers both directions: a start with a label fails, and so does any other
    // counter without one.
    if (start != thing.label.empty() || thing.label.size() > 3) return false;
  }
  return true;
}
static_assert(labelsFitTheirCells(), "every counter but the starts has a label of 1 to 3 letters");

constexpr bool typesDistinct() {
  for (std::size_t i = 0; i < kCountedThings.size(); ++i) {
    // Starting at i + 1 compares each pair once and no row with itself.
    for (std::size_t j = i + 1; j < kCountedThings.size(); ++j) {
      if (kCountedThings[i].type == kCountedThings[j].type) return false;
    }
  }
  return true;
}
static_assert(typesDistinct(), "a thing type feeds one counter");

}  // namespace

std::string_view sectionHeading(Section section) {
  switch (section) {
    case Section::Starts:
      return "STARTS";
    case Section::Monsters:
      return "MONSTERS";
    case Section::Ammo:
      return "AMMO";
    case Section::Other:
      return "OTHER";
  }
  return {};
}

void appendLabel(std::string& line, std::string_view label) {
  line += ' ';
  line += label;
  // Pads to four bytes with the leading blank, so "AB" becomes " AB "; the test keeps the unsigned
  // subtraction from wrapping for a longer label, which is not cut.
  line.append(label.size() < 3 ? 3 - label.size() : 0, ' ');
}

std::string_view labelLine(Section section) {
  // Built on the first call and kept until the program ends, so the returned views stay valid.
  static const std::array<std::string, 4> kLines = [] {
    std::array<std::string, 4> lines;
    for (const CountedThing& thing : kCountedThings) {
      if (thing.section == Section::Starts) continue;  // the starts line has labels of its own
      appendLabel(lines[static_cast<std::size_t>(thing.section)], thing.label);
    }
    return lines;
  }();
  return kLines[static_cast<std::size_t>(section)];
}

}  // namespace core
