// Replays every stored fuzz input through the driver of its target: the inputs that once
// broke a rule (fuzz/regressions/<target>/) and the seed corpora (fuzz/corpus/<target>/).
// The drivers are those of the libFuzzer targets, so a finding stays fixed in every build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/drivers.h"

namespace {

struct Target {
  const char* name;
  std::string (*driver)(std::span<const std::uint8_t>);
};

// clang-format off
const Target kTargets[] = {
    {"wad", fuzz::examineAsWad},
    {"answers", fuzz::parseAnswers},
    {"listing", fuzz::scanAsListing},
    {"dialogue", fuzz::answerDialogue},
    {"windows_names", fuzz::checkWindowsNames},
    {"zip", fuzz::readAsZip},
};
// clang-format on

std::vector<std::filesystem::path> storedInputs(const std::string& target) {
  std::vector<std::filesystem::path> inputs;
  for (const char* kind : {"regressions", "corpus"}) {
    const std::filesystem::path folder =
        std::filesystem::path(CENSUS_SOURCE_DIR) / "fuzz" / kind / target;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class StoredFuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(StoredFuzzInputs, EveryRuleHolds) {
  const Target target = GetParam();
  const auto inputs = storedInputs(target.name);
  ASSERT_FALSE(inputs.empty()) << "no stored inputs for fuzz target " << target.name;
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    EXPECT_EQ(target.driver(bytes), "") << path;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Targets, StoredFuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
