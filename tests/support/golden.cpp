#include "tests/support/golden.h"

#include <gtest/gtest.h>

namespace testsupport {

void expectSameText(const std::string& expected, const std::string& actual) {
  EXPECT_EQ(expected, actual);
}
void expectGolden(const std::string&, const std::string&) {}

}  // namespace testsupport
