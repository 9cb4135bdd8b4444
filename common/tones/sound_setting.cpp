/*
 * Turns the setting and the kind of session into one tone output, opening the sound card only if
 * that is the choice.
 */
#include "common/tones/sound_setting.h"

#include "common/text/strings.h"

namespace common {

ToneOutput chooseToneOutput(std::string_view setting, bool remoteSession) {
  const std::string word = upperCase(setting);
  if (word == "OFF") return ToneOutput::Off;
  if (word == "BELL") return ToneOutput::Bell;
  return remoteSession ? ToneOutput::Bell : ToneOutput::SoundCard;
}

ToneChoice chooseTones(const char* setting, bool remoteSession,
                       const std::function<std::unique_ptr<Speaker>()>& openSoundCard) {
  ToneChoice choice;
  // A string_view must not be built from a null pointer, so an unset setting becomes an empty one.
  choice.output = chooseToneOutput(setting != nullptr ? setting : "", remoteSession);
  if (choice.output == ToneOutput::SoundCard) choice.soundCard = openSoundCard();
  // After this, SoundCard always comes with a speaker that is not null.
  if (choice.output == ToneOutput::SoundCard && !choice.soundCard) choice.output = ToneOutput::Bell;
  return choice;
}

}  // namespace common
