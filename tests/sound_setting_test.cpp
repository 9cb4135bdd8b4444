// Where the terminal's tones go, from CENSUS_SOUND and whether the session is remote.

#include "common/tones/sound_setting.h"

#include <gtest/gtest.h>

namespace {

using common::ToneOutput;

struct SettingCase {
  const char* setting;  // "" when CENSUS_SOUND is not set
  bool remote;          // SSH_CONNECTION is set
  ToneOutput output;
};

class SoundSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(SoundSetting, ChoosesTheOutput) {
  EXPECT_EQ(GetParam().output, common::chooseToneOutput(GetParam().setting, GetParam().remote))
      << "CENSUS_SOUND='" << GetParam().setting << "' remote=" << GetParam().remote;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tones, SoundSetting,
    testing::Values(
        // The default: the sound card at the machine itself, the bell over SSH, where the
        // sound card would be another person's.
        SettingCase{"", false, ToneOutput::SoundCard},
        SettingCase{"", true, ToneOutput::Bell},
        SettingCase{"speaker", false, ToneOutput::SoundCard},
        SettingCase{"speaker", true, ToneOutput::Bell},
        SettingCase{"bell", false, ToneOutput::Bell},
        SettingCase{"bell", true, ToneOutput::Bell},
        SettingCase{"off", false, ToneOutput::Off},
        SettingCase{"off", true, ToneOutput::Off},
        // Any case; a value that means nothing is the default.
        SettingCase{"OFF", false, ToneOutput::Off},
        SettingCase{"Bell", false, ToneOutput::Bell},
        SettingCase{"SPEAKER", false, ToneOutput::SoundCard},
        SettingCase{"loud", false, ToneOutput::SoundCard},
        SettingCase{"loud", true, ToneOutput::Bell},
        SettingCase{" off", false, ToneOutput::SoundCard}));
// clang-format on

}  // namespace
