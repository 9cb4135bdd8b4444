// The golden helper must fail loudly and say where: a silent pass would hide every
// screen and report difference that the program tests look for.

#include "tests/support/golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Sets or clears the variable that makes expectGolden rewrite its file first.
void updateGoldens(bool on) {
#ifdef _WIN32
  _putenv_s("CENSUS_UPDATE_GOLDEN", on ? "1" : "");  // an empty value removes it
#else
  if (on) {
    setenv("CENSUS_UPDATE_GOLDEN", "1", 1);
  } else {
    unsetenv("CENSUS_UPDATE_GOLDEN");
  }
#endif
}

TEST(GoldenText, EqualTextsPass) { testsupport::expectSameText("a\nb\n", "a\nb\n"); }

TEST(GoldenText, FirstDifferingLineAndByteAreNamed) {
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("aaa\nbbb\nccc\nddd", "aaa\nbbb\ncXc\nddd"),
                          "texts differ at line 3, byte 2");
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("aaa\nbbb\nccc\nddd", "aaa\nbbb\ncXc\nddd"),
                          "  + 3  cXc");
}

TEST(GoldenText, MissingAndExtraLinesAreShown) {
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("one\ntwo", "one"), "  - 2  two");
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("one", "one\ntwo"), "  + 2  two");
}

TEST(GoldenText, ControlBytesAreSpelledOut) {
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("\fTitle", "\fTit\x01le"), "<FF>Tit<01>le");
  // A difference only in a trailing blank or CR is still a difference.
  EXPECT_NONFATAL_FAILURE(testsupport::expectSameText("row", "row\r"), "row<CR>");
}

TEST(GoldenFile, MissingFileFailsWithTheWayToCreateIt) {
  updateGoldens(false);
  EXPECT_NONFATAL_FAILURE(testsupport::expectGolden("no-such-golden-file.txt", "x"),
                          "CENSUS_UPDATE_GOLDEN=1");
}

TEST(GoldenFile, UpdateWritesTheFileThenItCompares) {
  const std::string name = "golden_selftest/update.txt";
  updateGoldens(true);
  testsupport::expectGolden(name, "first\n");
  updateGoldens(false);
  testsupport::expectGolden(name, "first\n");
  EXPECT_NONFATAL_FAILURE(testsupport::expectGolden(name, "second\n"), "  + 1  second");
  std::filesystem::remove_all(std::filesystem::path(testsupport::goldenPath(name)).parent_path());
}

}  // namespace
