// The census rows of real maps are the numbers of censara's report for the same choices:
// every WAD of ../shared/wads (tests/data/wads when that folder is absent), every skill choice,
// with and without the multiplayer-only objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "census/rows.h"
#include "common/program/program.h"
#include "report/censara.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"
#include "tests/support/wad_builder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;

// Runs two programs over the same WAD and compares their numbers. censaraReport answers the
// interactive report's prompts on a fake device, and reportRows turns its text back into
// comma-joined rows; censusRows runs the census in memory and picks the columns the report also
// shows, in the report's order. Both sides must yield the same strings in the same order, so a
// change to the report's layout or to the census columns has to be followed in the matching
// reader. The WAD names found in the folder become the test's parameters.
std::string wadsFolder() {
  const fs::path shared = fs::path(CENSUS_SOURCE_DIR) / ".." / "shared" / "wads";
  return fs::is_directory(shared) ? shared.string() : std::string(CENSUS_WADS_DIR);
}

std::vector<std::string> wadNames() {
  std::vector<std::string> names;
  // The comparison of the extension is exact, so a file ending in .wad is passed over. The names
  // are sorted because a directory iterator gives its entries in no fixed order.
  for (const auto& entry : fs::directory_iterator(wadsFolder()))
    if (entry.path().extension() == ".WAD") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Bytes readWad(const std::string& name) {
  std::ifstream in(fs::path(wadsFolder()) / name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A separator at the very end adds no empty piece: "1,2," gives "1" and "2". Callers that need
  // the last empty field, as censusRows does, must add it themselves.
  for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    lines.push_back(text.substr(at, next - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// The whole-number fields of a report line; a field the report shortened ("+++") fails.
std::vector<std::string> numbersOf(const std::string& line) {
  std::vector<std::string> numbers;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    EXPECT_NE(word, "+++") << line;
    // Words with anything but digits in them are labels and are dropped, so the numbers keep their
    // order on the line without their positions being known.
    if (word.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(word);
  }
  return numbers;
}

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
  return text;
}

// The report read back as census rows without their file column: the thing sections of
// each THINGS lump, then the exits, movers and reject lines that follow them.
std::vector<std::string> reportRows(const std::string& report) {
  struct Map {
    std::vector<std::vector<std::string>> sections;
    int lastGroup = 0;
    // The empty strings stand for a map without the lump, as the census leaves such columns empty:
    // 4 for exits, 3 for movers and 1 for reject make the 8 columns from exits to reject_bytes.
    std::vector<std::string> exits{"", "", "", ""};
    std::vector<std::string> movers{"", "", ""};
    std::vector<std::string> reject{""};
    bool lineSeen = false;
  };
  std::vector<Map> maps;
  const std::vector<std::string> lines = splitLines(report, "\r\n");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("SKILL:", 0) == 0) {
      // Group 1's heading has two blanks behind the colon and "thou", group 2's two and
      // "brin", group 3's one.
      int group = 3;
      if (line.rfind("SKILL:  ", 0) == 0) group = line.rfind("SKILL:  thou", 0) == 0 ? 1 : 2;
      // Within one map the group numbers rise, so a group that does not rise starts a new map.
      // With groups 1 and 3 chosen, the headings run 1, 3, 1, 3 and give two maps.
      if (maps.empty() || maps.back().lineSeen || group <= maps.back().lastGroup)
        maps.emplace_back();
      maps.back().lastGroup = group;
      std::string heading = lines[i - 1];
      // A heading of blanks alone makes find_first_not_of return npos; the min turns that into the
      // whole length, and the heading becomes empty.
      heading.erase(0, std::min(heading.find_first_not_of(' '), heading.size()));
      static constexpr const char* kSkills[] = {"1-2", "3", "4-5"};
      std::vector<std::string> fields{heading, kSkills[group - 1],
                                      lines[i - 2].rfind("* ", 0) == 0 ? "true" : "false"};
      // The figures stand at fixed distances below the SKILL line. The at() call throws if the
      // report ends early, where an index would read past the vector.
      for (std::size_t at : {i + 2, i + 6, i + 10, i + 14, i + 16})
        for (const std::string& number : numbersOf(lines.at(at))) fields.push_back(number);
      maps.back().sections.push_back(fields);
    } else if (!maps.empty() && !maps.back().lineSeen) {
      Map& map = maps.back();
      if (line.rfind("EXITS :", 0) == 0) map.exits = numbersOf(line);
      if (line.rfind("MOVERS ", 0) == 0) map.movers = numbersOf(line);
      if (line.rfind("REJECT HAS", 0) == 0) map.reject = numbersOf(line);
    }
  }
  std::vector<std::string> rows;
  for (const Map& map : maps) {
    // The fields are copied so that the map's exits, movers and reject numbers can be added to
    // each of its skill sections.
    for (std::vector<std::string> fields : map.sections) {
      for (const auto* part : {&map.exits, &map.movers, &map.reject})
        fields.insert(fields.end(), part->begin(), part->end());
      rows.push_back(joined(fields));
    }
  }
  return rows;
}

std::string censaraReport(const Bytes& wad, int skill, bool multiplayer) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("M.WAD", wad);
  // The device hands out these lines in order as the program asks, so their order must follow the
  // order of its questions.
  common::FakeDevice device = common::FakeDevice::withLines(
      {"R.TXT", "N", "M.WAD", std::to_string(skill), multiplayer ? "Y" : "N", "N"});
  EXPECT_EQ(common::runOnDevice(report::kCensara, device, fileSystem, report::runCensara), 0);
  return fileSystem.text("R.TXT");
}

std::vector<std::string> censusRows(const Bytes& wad, int skill, bool multiplayer) {
  const census::CensusChoices choices{
      static_cast<core::SkillChoice>(skill),
      multiplayer ? core::Multiplayer::Include : core::Multiplayer::Exclude};
  testsupport::OpenedWad opened(wad);
  census::CensusRowWriter writer(census::CensusForm::Csv, choices);
  std::string out;
  census::censusWad(opened.files(), opened.channel(), choices,
                    [&](const census::CensusMap& map) { writer.appendRows(out, "M.WAD", map); });
  // The columns the report shows too, in the report's order: the map, the group, the
  // multiplayer answer, the counters, the points, and the lines, sectors and reject.
  std::vector<std::string> names = splitLines(writer.header(), ",");
  names.back().pop_back();  // the line end
  const auto at = [&](const std::string& name) {
    // A name that is not in the header gives names.size(), one past the last column.
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  std::vector<std::size_t> shown{at("map"), at("skill_low"), at("multiplayer")};
  for (std::size_t i = at("coop1"); i <= at("blue_key"); ++i) shown.push_back(i);
  shown.push_back(at("health"));
  shown.push_back(at("armor"));
  for (std::size_t i = at("exits"); i <= at("reject_bytes"); ++i) shown.push_back(i);
  EXPECT_EQ(names.size(), 79u);
  // The sum is 71: map, group and multiplayer answer, 58 counters from coop1 to blue_key, health
  // and armor, and the 8 map-wide columns.
  EXPECT_EQ(shown.size(), 3u + 58u + 2u + 8u);
  std::vector<std::string> rows;
  for (const std::string& line : splitLines(out, "\n")) {
    std::vector<std::string> fields = splitLines(line, ",");
    if (line.back() == ',') fields.emplace_back();
    EXPECT_EQ(fields.size(), names.size()) << line;
    // After a failed count the row is still brought to full length, so that the column indexes
    // below stay inside it.
    fields.resize(names.size());
    static const std::map<std::string, std::string> kGroups{{"1", "1-2"}, {"3", "3"}, {"4", "4-5"}};
    fields[at("skill_low")] = kGroups.at(fields[at("skill_low")]);
    std::vector<std::string> picked;
    for (std::size_t i : shown) picked.push_back(fields[i]);
    rows.push_back(joined(picked));
  }
  return rows;
}

class RealMaps : public testing::TestWithParam<std::string> {};

TEST_P(RealMaps, CensusRowsAreTheReportsNumbers) {
  const Bytes wad = readWad(GetParam());
  for (int skill = 1; skill <= 7; ++skill) {
    for (bool multiplayer : {false, true}) {
      const std::vector<std::string> fromReport =
          reportRows(censaraReport(wad, skill, multiplayer));
      // Two empty lists would compare equal, so a report that could not be read back must fail
      // here.
      EXPECT_FALSE(fromReport.empty());
      EXPECT_EQ(censusRows(wad, skill, multiplayer), fromReport)
          << GetParam() << " skill " << skill << (multiplayer ? " multiplayer" : "");
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Census, RealMaps, testing::ValuesIn(wadNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           // The file's stem becomes part of the test's name, which GoogleTest
                           // limits to letters, digits and underscores and requires to be unique.
                           return fs::path(param.param).stem().string();
                         });
// clang-format on

}  // namespace
