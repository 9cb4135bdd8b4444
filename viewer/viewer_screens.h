#pragma once
// What the viewer shows while the directory walk runs, and where it waits for the user.

#include <cstdint>

#include "common/console/console.h"
#include "common/files/files.h"
#include "core/lines.h"
#include "core/tally_memo.h"
#include "core/things.h"
#include "core/wad.h"
#include "viewer/viewer_session.h"

namespace viewer {

// Prompts "<enter>" and reads one line; QUIT ends the program at once.
void enterPause(common::Console& console);

// Offset and size as printed whole numbers, two blanks after each, then the eight name
// bytes as stored (a NUL byte is an empty cell).
void showLumpLine(common::Console& console, const core::LumpEntry& entry);

// Cell k of a row takes columns 4k-3 to 4k: the last four characters of each count's
// signed short form, so the cells stand under the label line's four-character groups.
void showCountRow(common::Console& console, const core::ThingTally& tally, core::Counter first,
                  int cells);

// One SkillGroup's screen (group 1 to 3): at most 20 lines, so it stays whole on the
// screen at the pause that may follow it.
void showGroupScreen(common::Console& console, const ViewerSession& session, int group,
                     const core::ThingTally& tally);

// The screens of every SkillGroup the skill choice shows, each on a cleared screen, with a
// pause between two of them.
void showThingScreens(common::Console& console, const ViewerSession& session,
                      const core::ThingTallies& tallies);

void showLineTotals(common::Console& console, const core::LineTally& tally);
void showSectorTotals(common::Console& console, const core::SectorTally& tally);
void showRejectSize(common::Console& console, std::uint64_t size);

// The viewer's handling of every directory entry at its pace: the lump lines, the
// counting of the four map lumps, their screens and the pauses.
class ViewerHandlers final : public core::WalkHandlers {
 public:
  ViewerHandlers(common::Console& console, common::Files& files, const ViewerSession& session);

  void beforeDispatch(const core::LumpEntry& entry) override;
  void things(const core::LumpEntry& entry) override;
  void linedefs(const core::LumpEntry& entry) override;
  void reject(const core::LumpEntry& entry) override;
  void sectors(const core::LumpEntry& entry) override;
  void afterDispatch(const core::LumpEntry& entry) override;
  void zeroEntries(std::uint64_t count) override;

 private:
  bool pausesAfterLumps() const { return session_.pace != ViewPace::Slow; }

  common::Console& console_;
  common::Files& files_;
  const ViewerSession& session_;
  core::TallyMemo memo_;  // a new handler, and so a new memo, for every walk
};

}  // namespace viewer
