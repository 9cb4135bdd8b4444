#pragma once
// Where the terminal front end sends its tones, from the CENSUS_SOUND setting and the kind of
// session. The platform layer reads both once at start-up and hands them in.

#include <functional>
#include <memory>
#include <string_view>

#include "common/tones/tones.h"

namespace common {

enum class ToneOutput {
  SoundCard,  // the machine's own sound; the bell when it does not open or stops working
  Bell,       // the terminal bell, once per tone
  Off,        // nothing sounds and nothing waits
};

// `setting` is the value of CENSUS_SOUND (empty when it is not set): "speaker" (the default),
// "bell" or "off", in any case. A value that is none of these counts as the default.
// `remoteSession`: the user sits at another machine (SSH_CONNECTION is set; on Windows a remote
// desktop session), where the sound card would be another person's, so the default is the bell
// there.
ToneOutput chooseToneOutput(std::string_view setting, bool remoteSession);

// The tones of a terminal front end as a port sets it up, before it takes the terminal over
// so that nothing the sound output may report lands on the screen.
struct ToneChoice {
  ToneOutput output = ToneOutput::Bell;
  std::unique_ptr<Speaker> soundCard;  // only with ToneOutput::SoundCard
};

// chooseToneOutput on `setting` (null when CENSUS_SOUND is not set); the sound card is opened
// through `openSoundCard` only when it is chosen, and one that does not open gives the bell.
ToneChoice chooseTones(const char* setting, bool remoteSession,
                       const std::function<std::unique_ptr<Speaker>()>& openSoundCard);

}  // namespace common
