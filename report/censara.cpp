/*
 * Asks for a report name and a WAD, or a listing of WADs, then writes text on the WAD's lumps to
 * the report and shows a summary on the console. Each round of the loop goes from restart through
 * the prompts to examineWad, called once for a typed name or by the batch scan for each listed
 * one. There the directory walk hands lumps to a small adapter, which passes them back to the
 * report methods. They share the session: names, choices, current map, memo and report writer. The
 * loop has no exit of its own, so every end leaves as an exception through runCensara.
 */
#include "report/censara.h"

#include <array>
#include <string>

#include "common/program/failure.h"
#include "common/text/number_text.h"
#include "common/text/strings.h"
#include "core/lines.h"
#include "core/things.h"
#include "core/wad.h"
#include "report/report_layout.h"
#include "report/report_session.h"
#include "report/screen_summary.h"

namespace report {

const common::ProgramInfo kCensara{"censara", "Heretic version of CENSARA", {}};

namespace {

using common::LineEnd;

constexpr int kLowHz = 100;
// Sounds only for a missing file in a batch; a refused answer, or a missing file outside a batch,
// gets the low tone.
constexpr int kHighHz = 200;
constexpr double kShortTicks = 10;
constexpr double kLongTicks = 20;

// Lets the directory walk call back into the program. It holds only a reference, and examineWad
// keeps one on its stack for the length of a single walk.
class CensaraHandlers final : public core::WalkHandlers {
 public:
  explicit CensaraHandlers(ReportProgram& program) : program_(program) {}
  void things(const core::LumpEntry& lump) override { program_.reportThings(lump); }
  void linedefs(const core::LumpEntry& lump) override { program_.reportLinedefs(lump); }
  void reject(const core::LumpEntry& lump) override { program_.reportReject(lump); }
  void sectors(const core::LumpEntry& lump) override { program_.reportSectors(lump); }
  void afterDispatch(const core::LumpEntry& lump) override { program_.showEntry(lump); }
  // Entries of eight NUL bytes show nothing in this program.
  void zeroEntries(std::uint64_t) override {}

 private:
  ReportProgram& program_;
};

// Both tests are exact and know capitals only, so the answer must come from askKeyword. "YE" is
// neither yes nor no, and the caller asks again.
bool isYes(const std::string& answer) { return answer == "Y" || answer == "YES"; }
bool isNo(const std::string& answer) { return answer == "N" || answer == "NO"; }

}  // namespace

// Returns the refused ending in capitals, ready for the caller's message, or an empty string when
// the name is acceptable. Only the last three characters count and no dot is looked for:
// "doom.wad" and "mywad" both give "WAD".
std::string refusedKind(std::string_view answer) {
  static constexpr std::array<std::string_view, 5> kKinds{"WAD", "SYS", "COM", "EXE", "BAT"};
  const std::string last = common::upperCase(common::rightPart(answer, 3));
  for (std::string_view kind : kKinds)
    if (last == kind) return last;
  return {};
}

ReportProgram::ReportProgram(common::Console& console, common::Files& files)
    : console_(console), files_(files) {}

void ReportProgram::quit() { console_.endProgram(); }

std::string ReportProgram::askKeyword(std::string_view prompt) {
  return common::upperCase(console_.askText(prompt));
}

void ReportProgram::run() {
  for (;;) {
    restart();
    askReportName();
    if (askForListing()) {
      runBatch();
    } else {
      askWadName();
      // A missing file skips finalQuestion, so the names kept for SAME stay those of the last
      // round that reached it.
      if (examineWad() == WadOutcome::MissingInSingle) continue;
    }
    finalQuestion();
  }
}

// Leaves the report and WAD names alone, because askReportName shows them above its prompt. The
// skill choice needs no reset: it is asked again before the next WAD is examined.
void ReportProgram::restart() {
  session_.multiplayer = core::Multiplayer::Exclude;
  session_.mapId = {};
  session_.header = {};
  session_.firstMapCounter = 1;
  console_.clearScreen();
}

void ReportProgram::askReportName() {
  for (;;) {
    console_.printText(kCensara.title, LineEnd::Yes);
    console_.printText("", LineEnd::Yes);
    console_.printText(session_.reportName, LineEnd::Yes);
    console_.printText(session_.wadName, LineEnd::Yes);
    console_.printText("", LineEnd::Yes);
    // The answer is stored before it is checked, so after a refusal the rejected name is the one
    // shown on the next pass.
    session_.reportName = console_.askText("FILE NAME OF TEXT FILE TO BE GENERATED (.TXT): ");
    std::string refusal;
    if (session_.reportName.empty()) {
      refusal = "OOPS! A FILE NAME THEN ENTER.";
    } else if (const std::string kind = refusedKind(session_.reportName); !kind.empty()) {
      refusal = "OOPS! TEXT FILE. NOT " + kind + " FILE!!! TRY AGAIN";
    }
    if (refusal.empty()) break;
    console_.printText(refusal, LineEnd::Yes);
    console_.tone(kLowHz, kShortTicks);
  }
  // SAME and QUIT get this far because their last three letters, "AME" and "UIT", are no refused
  // kind. Only the comparison is in capitals; an ordinary name keeps the case it was typed in.
  if (common::upperCase(session_.reportName) == "SAME")
    session_.reportName = session_.previousReportName;
  if (common::upperCase(session_.reportName) == "QUIT") quit();
  console_.printText("", LineEnd::Yes);
}

bool ReportProgram::askForListing() {
  for (;;) {
    const std::string answer = askKeyword("DO YOU WISH TO USE A DIRECTORY FILE (Y/N)");
    if (isYes(answer)) return true;
    if (isNo(answer)) return false;
    if (answer == "QUIT") quit();
    console_.tone(kLowHz, kShortTicks);
  }
}

void ReportProgram::askWadName() {
  for (;;) {
    console_.printText("", LineEnd::Yes);
    session_.wadName = console_.askText("File to be examined (.WAD): ");
    // Only names from a listing can be held cut. Were the flag set here, examineWad would throw
    // instead of opening the file.
    session_.wadNameTooLong = false;
    if (common::upperCase(session_.wadName) == "SAME") session_.wadName = session_.previousWadName;
    if (common::upperCase(session_.wadName) == "QUIT") quit();
    session_.bareWadName = core::bareWadName(session_.wadName);
    // The ending is tested on what core::bareWadName returns, after SAME has been replaced, and
    // this comparison folds no case itself.
    if (common::rightPart(session_.bareWadName, 4) == ".WAD") {
      console_.printText("", LineEnd::Yes);
      return;
    }
    console_.printText("A WAD (.WAD) FILE", LineEnd::Yes);
    console_.tone(kLowHz, kLongTicks);
  }
}

void ReportProgram::askChoices() {
  for (;;) {
    console_.printText("Skill level(s) to examine", LineEnd::Yes);
    // Kept as it is: this menu says "Smartmeister", where the viewer's says "smite-meister"
    // and the screens "smart-meister".
    console_.printText("1) Thou Needeth A Wet-Nurse AND Yellowbellies-R-Us", LineEnd::Yes);
    console_.printText("2) Bringest Them Oneth", LineEnd::Yes);
    console_.printText("3) Thou Art A Smartmeister AND Black Plague Possesses Thee", LineEnd::Yes);
    console_.printText("4) 1 AND 2", LineEnd::Yes);
    console_.printText("5) 2 AND 3", LineEnd::Yes);
    console_.printText("6) 1 AND 3", LineEnd::Yes);
    console_.printText("7) ALL (1, 2 and 3)", LineEnd::Yes);
    const std::int16_t choice = console_.askWholeNumber("ENTER A NUMBER (1 to 7)");
    if (choice >= 1 && choice <= 7) {
      // The menu number itself is stored, not a set of bits: 3 stands for the third group alone, 4
      // for the first two. reportThings passes it on to pick the groups.
      session_.skillChoice = choice;
      break;
    }
    console_.printText("THAT IS NOT 1 TO 7", LineEnd::Yes);
    console_.tone(kLowHz, kLongTicks);
  }
  console_.printText("", LineEnd::Yes);
  for (;;) {
    const std::string answer = askKeyword("DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED (Y/N)");
    if (isYes(answer)) {
      session_.multiplayer = core::Multiplayer::Include;
      return;
    }
    if (isNo(answer)) {
      session_.multiplayer = core::Multiplayer::Exclude;
      return;
    }
    if (answer == "QUIT") quit();
    console_.tone(kLowHz, kShortTicks);
  }
}

// The WAD channel is closed before each of the three returns, so the next WAD can use it. In a
// batch a missing file costs only its own name, while a name too long throws and ends the whole
// run.
ReportProgram::WadOutcome ReportProgram::examineWad() {
  if (!session_.choicesMade) {
    askChoices();
    // The first listed WAD asks the questions and the later ones reuse the answers until runBatch
    // clears the flag. As it is set only in batch mode, the tests of it further down tell a batch
    // from a single WAD.
    if (session_.batchMode) session_.choicesMade = true;
  }

  // A listed name longer than any the file system takes is held cut; it is refused as
  // the file system refuses a name it cannot accept, and the cut name is never opened.
  if (session_.wadNameTooLong)
    throw common::Failure(common::Fault::BadFileName,
                          common::Location{common::Operation::OpenFile, kWadChannel});
  files_.openFile(session_.wadName, kWadChannel, common::Access::ReadOnly);
  const std::uint64_t length = files_.fileLength(kWadChannel);
  // Zero length is the sign of a missing file, so an existing but empty file is reported as
  // missing too.
  if (length == 0) {
    if (session_.choicesMade) {
      console_.tone(kHighHz, kShortTicks);
      console_.printText("MISSING FILE", LineEnd::Yes);
      console_.printText("**LOADING NEXT FILE**", LineEnd::Yes);
      files_.closeFile(kWadChannel);
      return WadOutcome::MissingInBatch;
    }
    console_.tone(kLowHz, kShortTicks);
    console_.printText("MISSPELLED OR MISSING FILE", LineEnd::Yes);
    console_.askText("PRESS <enter> TO REDO FROM THE BEGINNING");
    files_.closeFile(kWadChannel);
    return WadOutcome::MissingInSingle;
  }

  console_.printText(session_.bareWadName, LineEnd::No);
  console_.printText(" contains", LineEnd::No);
  console_.printNumber(static_cast<std::int64_t>(length), LineEnd::No);
  console_.printText("bytes.", LineEnd::Yes);

  CensaraHandlers handlers(*this);
  // The counting calls name a channel and a lump but no WAD, so tallies kept from the WAD before
  // must go before the walk starts.
  session_.memo.clear();
  core::walkDirectory(files_, kWadChannel, session_.mapId, handlers);

  // The report is free between two WADs: another program may read or move it then.
  session_.writer.closeReport(files_);
  files_.closeFile(kWadChannel);
  resetAfterWad();
  if (session_.choicesMade) {
    session_.previousWadName = session_.wadName;
    session_.wadName.clear();
    session_.listing.clearToken();
  }
  return WadOutcome::Examined;
}

// Unlike restart, this keeps the multiplayer choice, which has to last through a batch. After a
// WAD with two maps the counter stands at 3; back at 1, the next WAD's first map gets the
// first-map lead-in again.
void ReportProgram::resetAfterWad() {
  session_.header = {};
  session_.mapId = {};
  session_.firstMapCounter = 1;
}

// Returning means another round. QUIT is no answer here: it sounds the tone and the question comes
// again, while N ends the program.
void ReportProgram::finalQuestion() {
  session_.previousReportName = session_.reportName;
  session_.previousWadName = session_.wadName;
  for (;;) {
    console_.clearScreen();
    for (int i = 0; i < 3; ++i) console_.printText("", LineEnd::Yes);
    const std::string answer = askKeyword("DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)");
    if (isNo(answer)) quit();
    if (isYes(answer)) return;
    console_.tone(kLowHz, kShortTicks);
  }
}

// The tallies are a reference into the memo and are used down to the last loop, so nothing in
// between may clear the memo or count anew. Counting comes before the report is opened, so a lump
// that fails to be counted adds no text.
void ReportProgram::reportThings(const core::LumpEntry& lump) {
  // The lump's own counts, which are all that its output shows: the memo's tallies are read
  // where they lie, with no tallies of the program's to add them to and clear again.
  const core::ThingTallies& tallies =
      session_.memo.countThings(files_, kWadChannel, lump, session_.skillChoice,
                                session_.multiplayer, core::CountAt::FlagsByte);
  const core::MapTexts texts = core::mapTexts(session_.mapId);

  session_.writer.openReport(files_, session_.reportName);
  // A THINGS lump starts a map: the outputs of the map before go out together.
  session_.writer.writeWaiting(files_);
  showSummaryOpening(console_);

  ReportOutput& out = session_.writer.output();
  writeThingsLeadIn(out, session_.firstMapCounter == 1);
  ++session_.firstMapCounter;
  sectionHeading_.form(session_.bareWadName, session_.multiplayer, texts, session_.mapId.mapNumber);
  // Groups run from 1 and tallies from 0: choice 5, "2 AND 3", writes groups 2 and 3 from
  // tallies[1] and tallies[2].
  for (int group = 1; group <= 3; ++group)
    if (core::selects(session_.skillChoice, group))
      writeThingSection(out, sectionHeading_, group, tallies[group - 1]);
  session_.writer.lumpDone(files_);

  // A second pass, so that the text of all chosen groups is finished and handed to the writer
  // before any group is shown on the console.
  for (int group = 1; group <= 3; ++group)
    if (core::selects(session_.skillChoice, group))
      showGroupSummary(console_, texts, session_.multiplayer, group, tallies[group - 1]);
}

void ReportProgram::reportLinedefs(const core::LumpEntry& lump) {
  const core::LineTally lines =
      session_.memo.countLinedefs(files_, kWadChannel, lump, core::CrusherSet::With141);
  session_.writer.openReport(files_, session_.reportName);
  writeExitsLine(session_.writer.output(), lines);
  session_.writer.lumpDone(files_);
}

void ReportProgram::reportSectors(const core::LumpEntry& lump) {
  const core::SectorTally sectors = session_.memo.countSectors(files_, kWadChannel, lump);
  session_.writer.openReport(files_, session_.reportName);
  writeMoversLine(session_.writer.output(), sectors);
  session_.writer.lumpDone(files_);
}

void ReportProgram::reportReject(const core::LumpEntry& lump) {
  session_.writer.openReport(files_, session_.reportName);
  // Needs only the size from the directory entry; the lump's bytes are not read.
  writeRejectLine(session_.writer.output(), lump.size);
  session_.writer.lumpDone(files_);
}

// Called on the way out, when the report may be closed: the run can stop before the first lump or
// between two WADs. Then nothing is written.
void ReportProgram::writeWaiting() {
  if (session_.writer.waiting() && files_.isOpen(kReportChannel))
    session_.writer.writeWaiting(files_);
}

void ReportProgram::showEntry(const core::LumpEntry& lump) {
  // All eight name bytes as they stand; a NUL shows as an empty cell.
  if (lump.name[0] != 0) console_.printText(lump.nameText(), LineEnd::Yes);
}

void runCensara(common::Console& console, common::Files& files) {
  // Declared outside the try block so that the handlers can still reach its waiting lumps.
  ReportProgram program(console, files);
  try {
    program.run();
  } catch (const common::Failure&) {
    // The whole lumps still waiting go out before the failure report; should the report
    // fail too, the first failure is the one told.
    try {
      program.writeWaiting();
    } catch (const common::Failure&) {}
    // The inner handler has ended by now, so this passes on the first failure, not one from
    // writing.
    throw;
  } catch (...) {
    // A break, the end of the input or a normal end: the waiting lumps are written first,
    // and a failure to write them is what the program then reports.
    program.writeWaiting();
    throw;
  }
}

}  // namespace report
