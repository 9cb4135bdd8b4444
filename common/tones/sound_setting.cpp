#include "common/tones/sound_setting.h"

#include "common/text/strings.h"

namespace common {

ToneOutput chooseToneOutput(std::string_view setting, bool remoteSession) {
  const std::string word = upperCase(setting);
  if (word == "OFF") return ToneOutput::Off;
  if (word == "BELL") return ToneOutput::Bell;
  return remoteSession ? ToneOutput::Bell : ToneOutput::SoundCard;
}

}  // namespace common
