#pragma once
// Golden comparisons for screens, transcripts and reports, with a readable line diff.

#include <string>

namespace testsupport {

// Fails the current test when the texts differ, naming the first differing line and byte and
// showing a few lines around it on both sides (control bytes spelled out, e.g. <FF>).
void expectSameText(const std::string& expected, const std::string& actual);

// The bytes of a file ("" and a test failure when it cannot be read).
std::string readFile(const std::string& path);

// tests/golden/<name> in the source tree.
std::string goldenPath(const std::string& name);

// Compares `actual` with tests/golden/<name>. With CENSUS_UPDATE_GOLDEN=1 in the environment
// the file is rewritten with `actual` first (folders made as needed), so the test passes and
// the change shows in the working tree.
void expectGolden(const std::string& name, const std::string& actual);

}  // namespace testsupport
