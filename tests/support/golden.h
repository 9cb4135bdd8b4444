#pragma once
// Golden comparisons for screens, transcripts and reports, with a readable line diff.

#include <string>

namespace testsupport {

// Fails the current test with the first differing line and a few lines around it.
void expectSameText(const std::string& expected, const std::string& actual);

// The contents of tests/golden/<name>; with CENSUS_UPDATE_GOLDEN=1 in the environment the
// file is first rewritten with `actual`. Compares with expectSameText.
void expectGolden(const std::string& name, const std::string& actual);

}  // namespace testsupport
