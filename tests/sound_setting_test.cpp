// Where the terminal's tones go, from CENSUS_SOUND and whether the session is remote.

#include "common/tones/sound_setting.h"

#include <gtest/gtest.h>

#include <memory>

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

class AnySpeaker final : public common::Speaker {
 public:
  void start(int, common::Nanoseconds) override {}
  void stop() override {}
};

// The sound card is opened only when the tones go there, and one that does not open leaves
// the bell, so a machine without sound still hears its refusals.
struct ChoiceCase {
  const char* setting;  // null when CENSUS_SOUND is not set
  bool remote;
  bool cardOpens;
  int opened;  // how often the sound card was asked to open
  ToneOutput output;
};

class ToneSetUp : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ToneSetUp, OpensTheSoundCardOnlyWhenChosen) {
  const ChoiceCase& c = GetParam();
  int opened = 0;
  common::ToneChoice choice = common::chooseTones(c.setting, c.remote, [&] {
    ++opened;
    return c.cardOpens ? std::make_unique<AnySpeaker>() : nullptr;
  });
  const char* shown = c.setting != nullptr ? c.setting : "(not set)";
  EXPECT_EQ(choice.output, c.output) << shown;
  EXPECT_EQ(opened, c.opened) << shown;
  EXPECT_EQ(choice.soundCard != nullptr, c.output == ToneOutput::SoundCard) << shown;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tones, ToneSetUp,
    testing::Values(
        ChoiceCase{nullptr,   false, true,  1, ToneOutput::SoundCard},
        ChoiceCase{nullptr,   false, false, 1, ToneOutput::Bell},
        ChoiceCase{nullptr,   true,  true,  0, ToneOutput::Bell},
        ChoiceCase{"speaker", false, false, 1, ToneOutput::Bell},
        ChoiceCase{"bell",    false, true,  0, ToneOutput::Bell},
        ChoiceCase{"off",     false, true,  0, ToneOutput::Off},
        ChoiceCase{"off",     false, false, 0, ToneOutput::Off}));
// clang-format on

}  // namespace
