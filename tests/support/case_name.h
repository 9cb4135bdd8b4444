#pragma once
// The test name of a row of a TEST_P table from the words of its `name` field: letters and
// digits as they are, everything else '_', as GoogleTest wants names.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    std::string name;
    for (const char* p = param.param.name; *p != '\0'; ++p) {
      name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
    }
    return name;
  }
};

}  // namespace testsupport
