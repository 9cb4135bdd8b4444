/*
 * Checks a produced text against an expected one, or against a file kept in the source tree, and
 * explains a mismatch line by line. expectGolden finds the file, then either rewrites it or reads
 * it and passes both texts to expectSameText. Problems are reported with ADD_FAILURE, which marks
 * the test as failed but lets it run on.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace testsupport {
namespace {

// What follows the last newline counts as a line even when empty: "a\n" gives "a" and "", while
// "a" gives one line. A missing final newline therefore shows up as a difference.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// A line as it reads in a test log: printable ASCII and UTF-8 as they are, other bytes named.
std::string visible(const std::string& line) {
  std::string out;
  // Unsigned, so that UTF-8 bytes of 128 and up do not turn negative and get caught by the test
  // for c < 32.
  for (unsigned char c : line) {
    if (c == '\f') {
      out += "<FF>";
    } else if (c == '\r') {
      out += "<CR>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (c < 32 || c == 127) {
      char name[8];
      std::snprintf(name, sizeof name, "<%02X>", c);
      out += name;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void expectSameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return;
  const std::vector<std::string> want = splitLines(expected);
  const std::vector<std::string> got = splitLines(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  std::size_t column = 0;
  // When one text runs out of lines first, there is no pair of lines to compare; the column stays
  // 0 and is reported as byte 1.
  if (line < want.size() && line < got.size()) {
    const std::string& a = want[line];
    const std::string& b = got[line];
    while (column < a.size() && column < b.size() && a[column] == b[column]) ++column;
  }
  std::ostringstream message;
  message << "texts differ at line " << line + 1 << ", byte " << column + 1 << " of the line ("
          << want.size() << " lines expected, " << got.size() << " found)\n";
  // The window is three lines on either side of the difference. Near the top it starts at 0,
  // because line - 3 is unsigned and would wrap to a huge number.
  const std::size_t from = line >= 3 ? line - 3 : 0;
  const std::size_t to = line + 4;
  for (std::size_t i = from; i < to && (i < want.size() || i < got.size()); ++i) {
    const bool same = i < want.size() && i < got.size() && want[i] == got[i];
    if (same) {
      message << "    " << i + 1 << "  " << visible(want[i]) << "\n";
      continue;
    }
    if (i < want.size()) message << "  - " << i + 1 << "  " << visible(want[i]) << "\n";
    if (i < got.size()) message << "  + " << i + 1 << "  " << visible(got[i]) << "\n";
  }
  ADD_FAILURE() << message.str() << "(- expected, + actual)";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string goldenPath(const std::string& name) {
  return std::string(CENSUS_SOURCE_DIR) + "/tests/golden/" + name;
}

void expectGolden(const std::string& name, const std::string& actual) {
  const std::string path = goldenPath(name);
  const char* update = std::getenv("CENSUS_UPDATE_GOLDEN");
  // Only the exact value "1" rewrites the file; this branch returns without comparing anything.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    if (!out) ADD_FAILURE() << "cannot write " << path;
    return;
  }
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "no golden file " << path
                  << "; run the test with CENSUS_UPDATE_GOLDEN=1 to create it";
    return;
  }
  expectSameText(readFile(path), actual);
}

}  // namespace testsupport
