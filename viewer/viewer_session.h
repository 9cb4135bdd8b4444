#pragma once
// The viewer's program-wide state: everything that lives across the steps of its dialogue.

#include <string>

#include "core/things.h"
#include "core/wad.h"

namespace viewer {

// What is listed during the walk and where it waits for Enter.
enum class ViewPace { Slow, Medium, Fast };

struct ViewerSession {
  std::string wadName;          // as typed (or the previous one after SAME); opened as held
  std::string previousWadName;  // taken when a walk has ended; what SAME means
  std::string bareWadName;      // behind the last backslash, upper-cased
  core::SkillChoice skillChoice = 0;
  core::Multiplayer multiplayer = core::Multiplayer::Exclude;
  ViewPace pace = ViewPace::Slow;
  core::MapId mapId;  // not reset between the maps of one WAD
};

// The WAD is read on this channel while it is walked.
inline constexpr int kWadChannel = 1;

}  // namespace viewer
