#include "viewer/viewer_screens.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/cp437.h"
#include "common/text/number_text.h"
#include "common/text/strings.h"
#include "core/map_heading.h"
#include "screens/thing_lines.h"

namespace viewer {

using common::Console;
using common::LineEnd;
using core::Counter;

void enterPause(Console& console) {
  static const common::Prompt kPause("<enter>");
  const std::string answer = console.askText(kPause);
  if (answer.size() == 4 && common::upperCase(answer) == "QUIT") console.endProgram();
}

void showLumpLine(Console& console, const core::LumpEntry& entry) {
  // Directory fields are unsigned 32-bit, so they always fit a whole 64-bit number.
  console.printNumber(static_cast<std::int64_t>(entry.offset), LineEnd::No);
  console.printText("  ", LineEnd::No);
  console.printNumber(static_cast<std::int64_t>(entry.size), LineEnd::No);
  console.printText("  ", LineEnd::No);
  // The name goes out as one printed text, byte for byte: the screen decides what a NUL
  // or a control byte from a hostile name does, and the front end never lets one through
  // to the real terminal.
  console.printText(entry.nameText(), LineEnd::Yes);
}

void showCountRow(Console& console, const core::ThingTally& tally, Counter first, int cells) {
  // Counts above 9999 lose their leading digits rather than push the row out of line.
  console.printCountRow(
      std::span(tally.counts)
          .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(cells)));
}

namespace {

// The rows of counts, in the order of the report: each section's counters stand one after
// another, from its first thing's counter on.
struct CountRow {
  core::Section section;
  std::size_t first;  // the first counter of the row
  std::size_t cells;
};
constexpr CountRow countRow(core::Section section) {
  const auto things = core::thingsIn(section);
  return {section, static_cast<std::size_t>(things.front().counter), things.size()};
}
constexpr std::array kRows{countRow(core::Section::Monsters), countRow(core::Section::Ammo),
                           countRow(core::Section::Other)};
// A row holds at most 20 cells, the width of the screen.
static_assert(kRows[0].cells <= 20 && kRows[1].cells <= 20 && kRows[2].cells <= 20);

// The health and armor points of a screen.
enum Whole : std::size_t { kHealth, kArmor, kWholes };

// A group's screen from its skill line on, laid out once: the starts, each row of counts
// under a blank line, its heading and its labels (" GAR FGR ... UW  UWG ..."), then the
// health and armor points. Counts above 9999 lose their leading digits rather than push
// the row out of line.
common::BlockLayout groupLayout(int group) {
  common::BlockLayout block;
  block.text(screens::skillLine(group));
  block.text("\n");
  screens::layOutStarts(block);
  for (const CountRow& row : kRows) {
    block.text("\n");
    std::array<std::size_t, 20> counters;
    for (std::size_t i = 0; i < row.cells; ++i) counters[i] = row.first + i;
    screens::layOutCountRow(block, core::sectionHeading(row.section), core::labelLine(row.section),
                            std::span(counters).first(row.cells));
  }
  // Kept as it is: no "=" after the "%", where the report has one.
  block.text("\nHEALTH IN % ");
  block.whole(kHealth);
  block.text("    ARMOR IN % ");
  block.whole(kArmor);
  block.text("\n");
  return block;
}

const common::BlockLayout& groupBlock(int group) {
  static const std::array<common::BlockLayout, 3> kBlocks{groupLayout(1), groupLayout(2),
                                                          groupLayout(3)};
  return kBlocks[static_cast<std::size_t>(group - 1)];
}

// Kept as it is: only the last character of each number is shown, E1M10 as E1M1.
std::string episodeLine(const core::MapTexts& texts) {
  std::string line = "E";
  line += texts.episode.right(1);
  line += 'M';
  line += texts.map.right(1);
  return line;
}

// Kept as it is: the last two characters, so MAP01 shows as "MAP 1".
std::string mapNumberLine(const core::MapTexts& texts) {
  std::string line = "MAP";
  line += texts.mapNumber.right(2);
  return line;
}

// The lines of a group screen that depend on the map alone, formed once for its screens.
struct MapLines {
  std::string heading;        // one item, so a long name breaks only at the screen's edge
  bool plainHeading = false;  // the heading all printable ASCII, as nearly every name is
  std::string episode;        // empty when the map has no episode
  std::string mapNumber;
};

MapLines mapLines(const ViewerSession& session) {
  MapLines lines;
  if (session.multiplayer == core::Multiplayer::Include) lines.heading = "* ";
  lines.heading += session.bareWadName;
  lines.plainHeading = common::printableRun(lines.heading) == lines.heading.size();
  const core::MapTexts texts = core::mapTexts(session.mapId);
  if (session.mapId.episode > 0) lines.episode = episodeLine(texts);
  if (session.mapId.mapNumber > 0) lines.mapNumber = mapNumberLine(texts);
  return lines;
}

void showGroupScreen(Console& console, const MapLines& map, int group,
                     const core::ThingTally& tally) {
  // The rest, all printable, is laid out first and printed in one go; the heading with it
  // when it is printable too.
  if (!map.plainHeading) console.printText(map.heading, LineEnd::Yes);
  common::PrintedLines& lines = console.linesHere();
  if (map.plainHeading) lines.print(map.heading, true);
  if (!map.episode.empty()) lines.print(map.episode, true);
  if (!map.mapNumber.empty()) lines.print(map.mapNumber, true);
  std::array<std::int64_t, kWholes> points;
  points[kHealth] = core::healthPoints(tally);
  points[kArmor] = core::armorPoints(tally);
  lines.printBlock(groupBlock(group), {.counts = tally.counts, .wholes = points});
  console.printLines(lines);
}

}  // namespace

void showGroupScreen(Console& console, const ViewerSession& session, int group,
                     const core::ThingTally& tally) {
  showGroupScreen(console, mapLines(session), group, tally);
}

void showThingScreens(Console& console, const ViewerSession& session,
                      const core::ThingTallies& tallies) {
  console.clearScreen();
  int lastShown = 0;
  for (int group = 1; group <= 3; ++group) {
    if (core::selects(session.skillChoice, group)) lastShown = group;
  }
  const MapLines map = mapLines(session);
  for (int group = 1; group <= 3; ++group) {
    if (!core::selects(session.skillChoice, group)) continue;
    if (group > 1) console.clearScreen();
    showGroupScreen(console, map, group, tallies[static_cast<std::size_t>(group - 1)]);
    if (group < lastShown) enterPause(console);
  }
}

void showLineTotals(Console& console, const core::LineTally& tally) {
  common::PrintedLines& lines = console.linesHere();
  lines.print("EXITS : ", false);
  lines.printCount(tally.exits, false);
  lines.print("      SECRET EXITS : ", false);
  lines.printCount(tally.secretExits, false);
  lines.print("      CRUSHERS : ", false);
  lines.printCount(tally.crushers, false);
  lines.print("      TELEPORTERS : ", false);
  lines.printCount(tally.teleporters, true);
  console.printLines(lines);
}

void showSectorTotals(Console& console, const core::SectorTally& tally) {
  common::PrintedLines& lines = console.linesHere();
  lines.print("MOVERS : ", false);
  lines.printCount(tally.movers, false);
  lines.print("      LEVEL SECRETS : ", false);
  lines.printCount(tally.levelSecrets, false);
  lines.print("      DAMAGE AREAS : ", false);
  lines.printCount(tally.damageAreas, true);
  console.printLines(lines);
}

void showRejectSize(Console& console, std::uint64_t size) {
  common::PrintedLines& lines = console.linesHere();
  lines.print("REJECT HAS ", false);
  lines.printNumber(static_cast<std::int64_t>(size), false);
  lines.print(" BYTES.", true);
  console.printLines(lines);
}

ViewerHandlers::ViewerHandlers(Console& console, common::Files& files, const ViewerSession& session)
    : console_(console), files_(files), session_(session) {}

void ViewerHandlers::beforeDispatch(const core::LumpEntry& entry) {
  if (session_.pace != ViewPace::Fast) showLumpLine(console_, entry);
}

void ViewerHandlers::things(const core::LumpEntry& entry) {
  // The viewer counts a record once its last byte is read, so a final record of 9 bytes
  // is never counted.
  // The lump's own counts are all its screens show: the memo's are read where they lie.
  const core::ThingTallies& tallies =
      memo_.countThings(files_, kWadChannel, entry, session_.skillChoice, session_.multiplayer,
                        core::CountAt::LastByte);
  showThingScreens(console_, session_, tallies);
  if (pausesAfterLumps()) enterPause(console_);
}

void ViewerHandlers::linedefs(const core::LumpEntry& entry) {
  // The viewer's crushers lack special 141.
  showLineTotals(console_,
                 memo_.countLinedefs(files_, kWadChannel, entry, core::CrusherSet::Without141));
  if (pausesAfterLumps()) enterPause(console_);
}

void ViewerHandlers::reject(const core::LumpEntry& entry) {
  if (session_.pace == ViewPace::Fast) showRejectSize(console_, entry.size);
  if (pausesAfterLumps()) enterPause(console_);
}

void ViewerHandlers::sectors(const core::LumpEntry& entry) {
  showSectorTotals(console_, memo_.countSectors(files_, kWadChannel, entry));
  if (pausesAfterLumps()) enterPause(console_);
}

void ViewerHandlers::afterDispatch(const core::LumpEntry&) {
  if (session_.pace == ViewPace::Slow) enterPause(console_);
}

void ViewerHandlers::zeroEntries(std::uint64_t count) {
  // At the Fast pace an all-zero entry past the end of the file shows nothing and never
  // waits, so a header that claims billions of lumps is done at once.
  if (session_.pace == ViewPace::Fast) return;
  core::WalkHandlers::zeroEntries(count);
}

}  // namespace viewer
