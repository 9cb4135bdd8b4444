#pragma once
// Where the terminal front end sends its tones, from the CENSUS_SOUND setting and the kind of
// session. The platform layer reads both once at start-up and hands them in.

#include <string_view>

namespace common {

enum class ToneOutput {
  SoundCard,  // the machine's own sound; the bell when it does not open or stops working
  Bell,       // the terminal bell, once per tone
  Off,        // nothing sounds and nothing waits
};

// `setting` is the value of CENSUS_SOUND (empty when it is not set): "speaker" (the default),
// "bell" or "off", in any case. A value that is none of these counts as the default.
// `remoteSession`: the user sits at another machine (SSH_CONNECTION is set), where the sound
// card would be another person's, so the default is the bell there.
ToneOutput chooseToneOutput(std::string_view setting, bool remoteSession);

}  // namespace common
