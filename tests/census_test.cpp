// The census: command line, rows of small WADs, folders, zip archives, problems, and the
// same output whatever the number of workers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "census/archive.h"
#include "census/census.h"
#include "census/columns.h"
#include "common/text/strings.h"
#include "platform/platform.h"
#include "tests/support/census_files.h"
#include "tests/support/golden.h"
#include "tests/support/wad_builder.h"
#include "tests/support/zip_builder.h"

namespace {

using census::CensusOptions;
using testsupport::Bytes;
using testsupport::join;
using testsupport::linedef;
using testsupport::put4;
using testsupport::ScratchFolder;
using testsupport::sector;
using testsupport::thing;
using testsupport::WadBuilder;

// Drives the census from its command line to its output and compares whole texts. The helper
// census() parses an argument list as the program does and runs the census against FakeStreams,
// which keeps standard output, standard error and standard input in memory; csvRow builds the rows
// wanted from this header, so a column added to the census must be added here in the same place.
// Input files are built with the WAD and zip builders in a ScratchFolder. The last test starts the
// built program itself, to cover what lies between the shell and runCensus.
const std::string kHeader =
    "file,marker,map,skill_low,skill_high,multiplayer,coop1,coop2,coop3,coop4,deathmatch,"
    "gargoyle,fire_gargoyle,golem,nitrogolem,golem_ghost,nitrogolem_ghost,undead_warrior,"
    "undead_warrior_ghost,sabreclaw,weredragon,disciple,ophidian,iron_lich,maulotaur,dsparil,"
    "gauntlets,ethereal_crossbow,dragon_claw,hellstaff,phoenix_rod,firemace,wand_crystal,"
    "ethereal_arrows,claw_orb,lesser_runes,flame_orb,mace_spheres,crystal_geode,arrow_quiver,"
    "energy_orb,greater_runes,inferno_orb,mace_sphere_pile,bag_of_holding,"
    "crystal_vial,quartz_flask,mystic_urn,silver_shield,enchanted_shield,torch,map_scroll,"
    "shadowsphere,tome_of_power,ring_of_invincibility,wings_of_wrath,chaos_device,morph_ovum,"
    "time_bomb,pod,pod_generator,yellow_key,green_key,blue_key,"
    "monsters,monster_hit_points,health,armor,things,linedefs,sectors,"
    "exits,secret_exits,crushers,teleporters,movers,secrets,damage_areas,reject_bytes";

// getline gives no piece for the emptiness behind a final separator, so it is added: "a,b," gives
// three pieces and "x\n" gives "x" and "". Line counts in the tests below therefore include one
// empty piece after the last line end. An empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// An expected row: the named columns as given, every other count 0, the marker the first
// word of the map heading, and the lump-wide columns from linedefs on empty unless given.
struct Row {
  // The heading as the map column shows it. For "E2M5 MAP07" csvRow takes the marker to be "E2M5",
  // so a row whose marker is something else must give it in values.
  std::string map;
  std::string skill;  // "1-2", "3" or "4-5"
  // Column name to text. A misspelt name is not reported: it matches no column of the header, and
  // the row keeps its default there.
  std::map<std::string, std::string> values;
};

// Walks the header's columns and settles a value for each. The steps go from general to
// particular: 0, then what file, map and skill group say, then the empty text of the lump-wide
// columns, and last the row's own values, which win. For {"E1M1", "3", kOneGargoyle} the row
// begins with the file, E1M1, E1M1, 3, 3, false. Values are not quoted, so names with commas or
// quotes cannot be built here.
std::string csvRow(const std::string& file, bool multiplayer, const Row& row) {
  static const std::map<std::string, std::pair<std::string, std::string>> kSkills{
      {"1-2", {"1", "2"}}, {"3", {"3", "3"}}, {"4-5", {"4", "5"}}};
  static const std::vector<std::string> kLumpWide{
      "linedefs",    "sectors", "exits",   "secret_exits", "crushers",
      "teleporters", "movers",  "secrets", "damage_areas", "reject_bytes"};
  std::string line;
  for (const std::string& column : split(kHeader, ',')) {
    std::string value = "0";
    if (column == "file") value = file;
    if (column == "marker") value = row.map.substr(0, row.map.find(' '));
    if (column == "map") value = row.map;
    if (column == "skill_low") value = kSkills.at(row.skill).first;
    if (column == "skill_high") value = kSkills.at(row.skill).second;
    if (column == "multiplayer") value = multiplayer ? "true" : "false";
    if (std::find(kLumpWide.begin(), kLumpWide.end(), column) != kLumpWide.end()) value = "";
    if (auto found = row.values.find(column); found != row.values.end()) value = found->second;
    // An empty line means that no column has been written yet, so the first value, the file name,
    // must not be empty or the first comma would be lost.
    line += (line.empty() ? "" : ",") + value;
  }
  return line + "\n";
}

const std::map<std::string, std::string> kNoLines{};
// The row of a WAD of one Gargoyle, and of one Golem.
const std::map<std::string, std::string> kOneGargoyle{
    {"gargoyle", "1"}, {"monsters", "1"}, {"monster_hit_points", "40"}, {"things", "1"}};
const std::map<std::string, std::string> kOneGolem{
    {"golem", "1"}, {"monsters", "1"}, {"monster_hit_points", "80"}, {"things", "1"}};
// On a column both maps hold, b wins. The first map is taken by value, so the shared constants
// passed to it stay as they are.
std::map<std::string, std::string> with(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& b) {
  for (const auto& [column, value] : b) a[column] = value;
  return a;
}

// Stands in for the process's streams. The tests set the public fields before runCensus and read
// out and err after it. The limits default to SIZE_MAX, so that output neither fails nor is
// interrupted unless a test asks for it.
class FakeStreams final : public census::CensusStreams {
 public:
  explicit FakeStreams(bool terminal = false) : terminal_(terminal) {}
  // Takes a piece whole or not at all, so out holds no half-written piece that the census itself
  // did not send. With writable at 10, a piece of 8 leaves 2, a following piece of 3 is refused,
  // and one of 2 would still be taken.
  bool output(std::string_view text) override {
    if (text.size() > writable) return false;
    writable -= text.size();
    out.append(text);
    written += text.size();
    return true;
  }
  void error(std::string_view text) override { err.append(text); }
  // As a terminal gets it: the line over the one the cursor stands on, the rest erased.
  void progress(std::string_view line) override { err += "\r" + std::string(line) + "\x1b[K"; }
  bool outputIsTerminal() override { return false; }
  bool errorIsTerminal() override { return terminal_; }
  std::size_t errorColumns() override { return columns; }
  // Gives the bytes of in from inAt on, as many as the buffer holds, and 0 once they are used up:
  // 5 bytes read through a buffer of 4 come as 4, 1 and 0. The inner min keeps the unsigned
  // subtraction from wrapping. With inputFails set, failed is true and the count is 0.
  std::size_t input(std::span<std::uint8_t> buffer, bool& failed) override {
    failed = inputFails;
    const std::size_t got = std::min(buffer.size(), in.size() - std::min(in.size(), inAt));
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(inAt), got, buffer.begin());
    inAt += got;
    return failed ? 0 : got;
  }
  // Asked by any worker while another writes: the count of bytes written is kept apart.
  int interruption() override { return written >= interruptAfter ? 143 : 0; }
  std::string in;  // standard input
  std::size_t inAt = 0;
  bool inputFails = false;
  std::size_t interruptAfter = SIZE_MAX;  // bytes of output after which a SIGTERM comes
  std::string out;
  std::atomic<std::size_t> written = 0;
  std::string err;
  std::size_t writable = SIZE_MAX;  // bytes standard output takes before it fails
  std::size_t columns = 0;          // the width of the terminal of standard error, if known

 private:
  bool terminal_;
};

struct Outcome {
  // An exit status is not negative, so -1 cannot be mistaken for one that a run returned.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs one command line in memory. When parsing gives no options, as for a refusal or --help, its
// status and texts are the outcome and no census is started. The function may share its name with
// the namespace because a name before :: is looked up among namespaces and types alone. The 4 is
// the number of processors the parser is told of.
Outcome census(std::vector<std::string> arguments, bool terminal = false,
               const std::string& input = {}) {
  arguments.insert(arguments.begin(), "censara");
  std::vector<const char*> argv;
  // The pointers lead into the strings of arguments, so that vector must be complete before this
  // loop and must not change until the parse is done.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const census::CensusArguments parsed =
      census::parseCensusArguments(static_cast<int>(argv.size()), argv.data(), 4);
  if (!parsed.options) return {parsed.status, parsed.output, parsed.error};
  FakeStreams streams(terminal);
  streams.in = input;
  const int status = census::runCensus(*parsed.options, streams);
  return {status, streams.out, streams.err};
}

// --- The rows of small WADs ----------------------------------------------------------------

struct WadCase {
  const char* what;
  Bytes wad;
  std::vector<std::string> options;
  // Says what the multiplayer column should hold. It does not reach the command line, so a case
  // that sets it must also put --multiplayer among its options.
  bool multiplayer = false;
  std::vector<Row> rows;
};

class WadRows : public testing::TestWithParam<WadCase> {};

// The rows are compared as one text with the header, so a surplus row, a missing one or a changed
// order fails as much as a wrong number. With no options given, the three skill groups are
// expected, in rising order.
TEST_P(WadRows, AreTheReportsNumbers) {
  const WadCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.write("T.WAD", c.wad);
  std::vector<std::string> arguments{"--csv"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back(path);
  const Outcome run = census(arguments);
  std::string expected = kHeader + "\n";
  for (const Row& row : c.rows) expected += csvRow(path, c.multiplayer, row);
  EXPECT_EQ(run.status, 0) << c.what << run.err;
  EXPECT_EQ(run.err, "") << c.what;
  EXPECT_EQ(run.out, expected) << c.what;
}

// clang-format off
const std::map<std::string, std::string> kWholeMapLines{
    {"things", "5"}, {"linedefs", "8"}, {"sectors", "4"},
    {"exits", "3"},  {"secret_exits", "2"}, {"crushers", "1"},     {"teleporters", "1"},
    {"movers", "1"}, {"secrets", "1"},      {"damage_areas", "1"}, {"reject_bytes", "13"}};
// clang-format on

Bytes wholeMap() {
  // Each record is there for one rule. The flags 7, 1 and 6 are bits for the groups, so the urn
  // (32) counts in group 1 alone and the vial (81) in the other two, giving 99 and 10 health;
  // flags 0 on type 11 count in each group. Specials 11, 52 and 267 are the 3 exits, 51 and 105
  // the 2 secret ones, 141 the crusher and 39 the teleporter. Special 0 adds to linedefs alone.
  return WadBuilder()
      .marker("E1M1")
      .lump("THINGS", join({thing(66, 7), thing(1, 7), thing(32, 1), thing(81, 6), thing(11, 0)}))
      .lump("LINEDEFS", join({linedef(11), linedef(52), linedef(51), linedef(141), linedef(39),
                              linedef(267), linedef(105), linedef(0)}))
      .lump("SECTORS", join({sector(9), sector(4), sector(21), sector(20)}))
      .lump("REJECT", Bytes(13, 0xFF))
      .bytes();
}

Bytes manyThings(std::uint16_t type, std::size_t count) {
  // Flags 7 put the things in each skill group. The counts chosen for the large map make its
  // totals easy to follow: 1000 Gargoyles of 40 give 40000 hit points, 250 urns of 99 give 24750
  // health, and 5001 shields of 200 give 1000200 armor.
  std::vector<Bytes> records(count, thing(type, 7));
  return join(records);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Census, WadRows,
    testing::Values(
        WadCase{"a whole map, all three groups: the flags decide each group, special 141 is a "
                "crusher and 267 an exit (low byte 11)",
                wholeMap(),
                {},
                false,
                {{"E1M1", "1-2",
                  with({{"gargoyle", "1"}, {"monsters", "1"}, {"monster_hit_points", "40"}, {"coop1", "1"}, {"mystic_urn", "1"}, {"deathmatch", "1"},
                        {"health", "99"}},
                       kWholeMapLines)},
                 {"E1M1", "3",
                  with({{"gargoyle", "1"}, {"monsters", "1"}, {"monster_hit_points", "40"}, {"coop1", "1"}, {"crystal_vial", "1"}, {"deathmatch", "1"},
                        {"health", "10"}},
                       kWholeMapLines)},
                 {"E1M1", "4-5",
                  with({{"gargoyle", "1"}, {"monsters", "1"}, {"monster_hit_points", "40"}, {"coop1", "1"}, {"crystal_vial", "1"}, {"deathmatch", "1"},
                        {"health", "10"}},
                       kWholeMapLines)}}},
        WadCase{"no marker and no other map lump: an empty map and empty map-wide columns",
                WadBuilder().lump("THINGS", thing(2005, 0)).bytes(),
                {"--skill", "2"},
                false,
                {{"", "3", {{"gauntlets", "1"}, {"things", "1"}}}}},
        WadCase{"both kinds of marker give both headings, the episode's first",
                WadBuilder().marker("MAP07").marker("E2M5").lump("THINGS", {}).bytes(),
                {"--skill", "1"},
                false,
                {{"E2M5 MAP07", "1-2", {}}}},
        WadCase{"map lumps belong to the THINGS entry before them, the first of each kind only",
                WadBuilder()
                    .lump("LINEDEFS", linedef(11))
                    .marker("E1M1")
                    .lump("THINGS", {})
                    .lump("LINEDEFS", linedef(11))
                    .lump("LINEDEFS", join({linedef(51), linedef(51)}))
                    .lump("REJECT", Bytes(5, 0))
                    .marker("E1M2")
                    .lump("THINGS", {})
                    .lump("SECTORS", sector(9))
                    .bytes(),
                {"--skill", "3"},
                false,
                {{"E1M1", "4-5",
                  {{"linedefs", "1"}, {"exits", "1"}, {"secret_exits", "0"}, {"crushers", "0"},
                   {"teleporters", "0"}, {"reject_bytes", "5"}}},
                 {"E1M2", "4-5",
                  {{"sectors", "1"}, {"movers", "0"}, {"secrets", "1"},
                   {"damage_areas", "0"}}}}},
        WadCase{"multiplayer-only objects counted: flags 16 everywhere, 17 in group 1, "
                "48 is no multiplayer flag",
                WadBuilder()
                    .marker("MAP01")
                    .lump("THINGS", join({thing(66, 16), thing(66, 17), thing(66, 48)}))
                    .bytes(),
                {"--skill", "6", "--multiplayer"},
                true,
                {{"MAP01", "1-2",
                  {{"gargoyle", "3"}, {"monsters", "3"}, {"monster_hit_points", "120"},
                   {"things", "3"}}},
                 {"MAP01", "4-5",
                  {{"gargoyle", "2"}, {"monsters", "2"}, {"monster_hit_points", "80"},
                   {"things", "3"}}}}},
        WadCase{"multiplayer-only objects left out",
                WadBuilder()
                    .marker("MAP01")
                    .lump("THINGS", join({thing(66, 16), thing(66, 17), thing(66, 48)}))
                    .bytes(),
                {"--skill", "6"},
                false,
                {{"MAP01", "1-2", with(kOneGargoyle, {{"things", "3"}})},
                 {"MAP01", "4-5", with(kOneGargoyle, {{"things", "3"}})}}},
        WadCase{"cut records count where the report counts them: a thing of 9 bytes, a line "
                "of 7, but no sector of 25",
                WadBuilder()
                    .marker("E3M9")
                    .lump("THINGS", join({thing(66, 7), testsupport::cut(thing(68, 7), 9)}))
                    .lump("LINEDEFS", join({linedef(11), testsupport::cut(linedef(11), 7)}))
                    .lump("SECTORS", join({sector(9), testsupport::cut(sector(9), 25)}))
                    .bytes(),
                {"--skill", "2"},
                false,
                {{"E3M9", "3",
                  {{"gargoyle", "1"}, {"golem", "1"}, {"monsters", "2"},
                   {"monster_hit_points", "120"}, {"things", "2"}, {"linedefs", "2"},
                   {"sectors", "1"}, {"exits", "2"}, {"secret_exits", "0"},
                   {"crushers", "0"}, {"teleporters", "0"}, {"movers", "0"}, {"secrets", "1"},
                   {"damage_areas", "0"}}}}},
        WadCase{"large counts stay whole: no +++ and no cut fields",
                WadBuilder()
                    .marker("E1M1")
                    .lump("THINGS", join({manyThings(66, 1000), manyThings(32, 250),
                                          manyThings(31, 5001)}))
                    .lump("REJECT", Bytes(1048576, 0))
                    .bytes(),
                {"--skill", "2"},
                false,
                {{"E1M1", "3",
                  {{"gargoyle", "1000"}, {"monsters", "1000"}, {"monster_hit_points", "40000"},
                   {"things", "6251"}, {"mystic_urn", "250"}, {"enchanted_shield", "5001"},
                   {"health", "24750"},
                   {"armor", "1000200"}, {"reject_bytes", "1048576"}}}}}));
// clang-format on

// --- Notes and problems of one WAD ---------------------------------------------------------

// A WAD whose rows and standard error are as given: each line of `errors` follows
// "censara: PATH: ".
struct NoteCase {
  const char* what;
  Bytes wad;
  // Empty where nothing is counted; the output is then the header line alone.
  std::vector<Row> rows;
  // In the order they should be printed. The test adds the program's name and the path in front,
  // since the scratch folder's path is not known when the table is built.
  std::vector<std::string> errors;
  // Stays 0 for notes such as a map that is not counted. A damaged WAD sets 1, even when rows were
  // still made from it.
  int status = 0;
};

class WadNotes : public testing::TestWithParam<NoteCase> {};

// Runs with skill 2, so a counted map gives the one row of group 3. Both streams are compared
// whole: a damaged WAD must yield its message and also the rows that could still be read.
TEST_P(WadNotes, TellWhatIsNotCountedAndWhatIsDamaged) {
  const NoteCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.write("T.WAD", c.wad);
  const Outcome run = census({"--csv", "--skill", "2", path});
  std::string expected = kHeader + "\n";
  for (const Row& row : c.rows) expected += csvRow(path, false, row);
  std::string errors;
  for (const std::string& line : c.errors) errors += "censara: " + path + ": " + line + "\n";
  EXPECT_EQ(run.status, c.status) << c.what;
  EXPECT_EQ(run.err, errors) << c.what;
  EXPECT_EQ(run.out, expected) << c.what;
}

// A Hexen map: its things are 20 bytes long, and BEHAVIOR follows its other lumps.
Bytes hexenThings() { return Bytes(40, 0x42); }

Bytes directoryPast() {
  Bytes wad{'P', 'W', 'A', 'D'};
  // The header says 1 entry and puts the directory at 1,000,000,000, while the file is filled with
  // zeros to 256 bytes. Both figures appear in the message expected of this case.
  put4(wad, 4, 1);
  put4(wad, 8, 1000000000);
  wad.resize(256);
  return wad;
}

Bytes manyDeclared() {
  // The two entries are real, but the header's count is raised to 10,000,000. A reader that made
  // room for the declared number would ask for far more memory than the file could fill.
  return WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).lumpCount(10000000).bytes();
}

Bytes lumpsPast() {
  // The file's length in the expected message is 86: 12 bytes of header, 26 of the one sector, and
  // 3 directory entries of 16. THINGS and LINEDEFS both point past that, so one is named and "1
  // more" is counted, while the sector is still read.
  return WadBuilder()
      .entry("THINGS", 1000000, 100)
      .entry("LINEDEFS", 5000000, 1400)
      .lump("SECTORS", sector(9))
      .bytes();
}

const std::string kNotCounted = ": not counted";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Census, WadNotes,
    testing::Values(
        NoteCase{"a Hexen map gives a note and no row; the map after it is counted",
                 WadBuilder().marker("MAP01").lump("THINGS", hexenThings())
                     .lump("LINEDEFS", Bytes(16, 0)).lump("BEHAVIOR", Bytes(8, 0))
                     .marker("MAP02").lump("THINGS", thing(68, 7)).bytes(),
                 {{"MAP02", "3", kOneGolem}},
                 {"MAP01 is a map in Hexen format" + kNotCounted}},
        NoteCase{"a BEHAVIOR entry after the next THINGS entry belongs to that map",
                 WadBuilder().marker("MAP01").lump("THINGS", thing(66, 7))
                     .marker("MAP02").lump("THINGS", hexenThings())
                     .lump("BEHAVIOR", {}).bytes(),
                 {{"MAP01", "3", kOneGargoyle}},
                 {"MAP02 is a map in Hexen format" + kNotCounted}},
        NoteCase{"a UDMF map gives a note and no row",
                 WadBuilder().marker("MAP01").lump("TEXTMAP", Bytes(20, 'x'))
                     .marker("ENDMAP").bytes(),
                 {},
                 {"MAP01 is a map in UDMF format" + kNotCounted}},
        NoteCase{"a WAD with lumps but no map",
                 WadBuilder().lump("PLAYPAL", Bytes(30, 1)).lump("THING", thing(66, 7)).bytes(),
                 {},
                 {"no map"}},
        NoteCase{"a WAD with no entries at all", WadBuilder().bytes(), {}, {"no map"}},
        NoteCase{"a directory past the end of the file",
                 directoryPast(),
                 {},
                 {"damaged: the directory at offset 1000000000 lies past the end of the file "
                  "(256 bytes)", "no map"},
                 1},
        NoteCase{"more entries declared than the file holds: the entries there are counted",
                 manyDeclared(),
                 {{"E1M1", "3", kOneGargoyle}},
                 {"damaged: the directory declares 10000000 entries, the file holds 2"},
                 1},
        NoteCase{"counted lumps past the end of the file: what is there is counted, the first "
                 "one named",
                 lumpsPast(),
                 {{"", "3", {{"things", "0"}, {"linedefs", "0"}, {"exits", "0"},
                             {"secret_exits", "0"}, {"crushers", "0"}, {"teleporters", "0"},
                             {"sectors", "1"}, {"movers", "0"}, {"secrets", "1"},
                             {"damage_areas", "0"}}}},
                 {"damaged: the THINGS lump of a map without a marker (100 bytes at offset "
                  "1000000) reaches past the end of the file (86 bytes), and 1 more counted "
                  "lumps do too"},
                 1}));
// clang-format on

TEST(Census, TheMarkerIsTheEntryBeforeThingsAndTheMapTheReportsHeading) {
  ScratchFolder folder;
  // The map heading carries over from map to map, while the marker is taken afresh. MAP07 joins
  // E1M6, and since MYLEVEL has the form of neither kind of marker it leaves the heading alone.
  // The second THINGS in a row has the first as the entry before it, so its marker is THINGS.
  const std::string path = folder.write("M.WAD", WadBuilder()
                                                     .marker("E1M6")
                                                     .lump("THINGS", {})
                                                     .marker("MAP07")
                                                     .lump("THINGS", {})
                                                     .marker("MYLEVEL")
                                                     .lump("THINGS", {})
                                                     .lump("THINGS", {})
                                                     .marker("\x1b]0;x\a")
                                                     .lump("THINGS", {})
                                                     .bytes());
  const Outcome csv = census({"--csv", "--skill", "1", path});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::string markers;
  for (const std::string& line : split(csv.out, '\n')) {
    const std::vector<std::string> fields = split(line, ',');
    // The empty piece behind the last line end has no fields and is passed over; the header line
    // stays in, as the first line of the text compared.
    if (fields.size() > 2) markers += fields[1] + "|" + fields[2] + "\n";
  }
  EXPECT_EQ(markers,
            "marker|map\n"
            "E1M6|E1M6\n"
            "MAP07|E1M6 MAP07\n"
            "MYLEVEL|E1M6 MAP07\n"
            "THINGS|E1M6 MAP07\n"
            "?]0;x?|E1M6 MAP07\n");
  // JSON keeps the control characters, escaped.
  const Outcome json = census({"--json", "--skill", "1", path});
  const std::vector<std::string> rows = split(json.out, '\n');
  // Five maps in one skill group give five rows, and the empty piece makes six. JSON has no header
  // line, so index 4 is the fifth map.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(nlohmann::json::parse(rows[4])["marker"], "\x1b]0;x\a");
  EXPECT_NE(rows[4].find("\"marker\":\"\\u001b]0;x\\u0007\""), std::string::npos) << rows[4];
}

TEST(Census, JsonLinesHoldTheSameColumnsAsNumbersBooleansAndNulls) {
  ScratchFolder folder;
  const std::string path = folder.write("T.WAD", wholeMap());
  const std::string bare = folder.write("B.WAD", WadBuilder().lump("THINGS", {}).bytes());
  const Outcome run = census({"--json", "--skill", "5", "--multiplayer", path, bare});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = split(run.out, '\n');
  ASSERT_EQ(lines.size(), 5u);  // four rows and the empty piece behind the last LF
  EXPECT_EQ(lines.back(), "");
  const std::vector<std::string> columns = split(kHeader, ',');
  for (std::size_t i = 0; i < 4; ++i) {
    // ordered_json keeps the keys in the order of the text. The plain json type sorts them by
    // name, and the comparison with the header's order would then fail.
    const auto row = nlohmann::ordered_json::parse(lines[i]);
    std::vector<std::string> keys;
    for (const auto& item : row.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, columns);
    EXPECT_TRUE(row["multiplayer"].get<bool>());
    EXPECT_TRUE(row["gargoyle"].is_number_unsigned());
  }
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["file"], path);
  EXPECT_EQ(first["map"], "E1M1");
  EXPECT_EQ(first["skill_low"], 3);
  EXPECT_EQ(first["skill_high"], 3);
  EXPECT_EQ(first["crystal_vial"], 1);
  EXPECT_EQ(first["health"], 10);
  EXPECT_EQ(first["exits"], 3);
  EXPECT_EQ(first["reject_bytes"], 13);
  const auto last = nlohmann::json::parse(lines[3]);
  EXPECT_EQ(last["skill_low"], 4);
  EXPECT_EQ(last["skill_high"], 5);
  EXPECT_EQ(last["map"], "");
  // The bare WAD has no LINEDEFS or REJECT lump. Null keeps that apart from a lump that is there
  // and holds none of the counted things, which would give 0.
  EXPECT_TRUE(last["exits"].is_null());
  EXPECT_TRUE(last["reject_bytes"].is_null());
}

TEST(Census, NamesAreQuotedInCsvAndMadeValidUtf8) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().lump("THINGS", {}).bytes();
  const std::string quoted = folder.write("a,b\"c.wad", wad);
  // Byte 130 alone is no UTF-8: it is read as code page 437, where it is e with an acute.
  const std::string cp437 = folder.write("caf\x82.wad", wad);
  const std::string utf8 = folder.write("caf\xC3\xA9-2.wad", wad);
  const Outcome csv = census({"--csv", "--skill", "1", quoted, cp437, utf8});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> lines = split(csv.out, '\n');
  ASSERT_EQ(lines.size(), 5u);
  // The quoted field is 4 bytes longer than the name: the opening quote, the doubling of the quote
  // inside it, the closing quote, and the comma that ends the field.
  EXPECT_EQ(lines[1].substr(0, quoted.size() + 4), "\"" + folder.at("a,b\"\"c.wad") + "\",");
  // Cutting at the first comma works because neither this name nor the next one holds a comma, and
  // so neither is quoted.
  EXPECT_EQ(lines[2].substr(0, lines[2].find(',')), folder.at("caf\xC3\xA9.wad"));
  EXPECT_EQ(lines[3].substr(0, lines[3].find(',')), utf8);

  const Outcome json = census({"--json", "--skill", "1", quoted, cp437});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> rows = split(json.out, '\n');
  EXPECT_EQ(nlohmann::json::parse(rows[0])["file"], quoted);
  EXPECT_EQ(nlohmann::json::parse(rows[1])["file"], folder.at("caf\xC3\xA9.wad"));
}

// Gives the first column of each row, one to a line, leaving out the header and empty lines. It
// cuts at the first comma without minding quotes, so it suits names that hold no comma. A file
// with several rows appears once for each, which is why its callers choose a single skill group.
std::string fileColumn(const std::string& out) {
  std::string files;
  for (const std::string& line : split(out, '\n')) {
    if (line.empty() || line.rfind("file,", 0) == 0) continue;
    files += line.substr(0, line.find(',')) + "\n";
  }
  return files;
}

TEST(Census, ControlCharactersOfNamesAreQuestionMarksInCsvAndEscapesInJson) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", {}).bytes();
  const std::string path = folder.write("a\x1b]0;t\a\x1b[2J.wad", wad);
  const std::string zip = folder.write("z.zip", testsupport::zipArchive({{"m\x1b[1m.wad", wad}}));
  const Outcome csv = census({"--csv", "--skill", "1", path, zip});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(fileColumn(csv.out), folder.at("a?]0;t??[2J.wad") + "\n" + zip + "::m?[1m.wad\n");
  EXPECT_EQ(csv.out.find_first_of("\x1b\a"), std::string::npos);
  const Outcome json = census({"--json", "--skill", "1", path, zip});
  const std::vector<std::string> rows = split(json.out, '\n');
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(rows[0])["file"], path);
  EXPECT_EQ(nlohmann::json::parse(rows[1])["file"], zip + "::m\x1b[1m.wad");
  EXPECT_EQ(json.out.find_first_of("\x1b\a"), std::string::npos);
}

TEST(Census, TheLegendNamesEveryColumnInOrderFromTheCounterTable) {
  const Outcome legend = census({"--columns"});
  ASSERT_EQ(legend.status, 0) << legend.err;
  EXPECT_EQ(legend.err, "");
  std::istringstream in(legend.out);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "column,thing_type,description");
  std::vector<std::string> names;
  std::map<std::string, std::string> types;
  std::map<std::string, std::string> descriptions;
  while (std::getline(in, line)) {
    // The first two commas part the name and the type from the description. What follows stays
    // whole, so a comma inside a description does no harm here.
    const std::size_t first = line.find(',');
    const std::size_t second = line.find(',', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    names.push_back(line.substr(0, first));
    types[names.back()] = line.substr(first + 1, second - first - 1);
    descriptions[names.back()] = line.substr(second + 1);
    EXPECT_GT(descriptions[names.back()].size(), 10u) << line;
  }
  EXPECT_EQ(names, split(kHeader, ','));
  // Names are compared in upper case because some databases and tools that load CSV treat two
  // columns that differ in case alone as the same.
  std::set<std::string> folded;
  for (const std::string& name : names) folded.insert(common::upperCase(name));
  EXPECT_EQ(folded.size(), names.size()) << "two names differ only in letter case";
  // Each entry of the counter table must have its number and its name in the legend. A column that
  // is missing from the legend shows as an empty type, since the map's index operator makes an
  // empty entry for it.
  for (const core::CountedThing& thing : core::kCountedThings) {
    const std::string column(thing.column);
    EXPECT_EQ(types[column], std::to_string(thing.type)) << column;
    EXPECT_NE(descriptions[column].find(std::string(thing.name)), std::string::npos) << column;
  }
  // A column worked out from several kinds of thing has no single type, so its middle field is
  // empty.
  EXPECT_EQ(types["monsters"], "");
  EXPECT_NE(descriptions["mystic_urn"].find("99 health"), std::string::npos);
  EXPECT_NE(descriptions["gargoyle"].find("40 spawn health"), std::string::npos);
  EXPECT_NE(descriptions["skill_low"].find("none of the three skill bits"), std::string::npos);
}

// The lines between a manual's marks of the column table.
std::string tableIn(const std::string& path, const std::string& start, const std::string& end) {
  // Gives the text from the line after the start mark up to the end mark, so the rest of the start
  // mark's own line is left out. The end is sought behind the start. If either mark is missing,
  // the message returned cannot equal a table, and the failed comparison names the manual.
  const std::string text = testsupport::readFile(std::string(CENSUS_SOURCE_DIR) + "/" + path);
  const std::size_t from = text.find(start);
  const std::size_t to = text.find(end, from);
  if (from == std::string::npos || to == std::string::npos) return "no marks in " + path;
  const std::size_t first = text.find('\n', from) + 1;
  return text.substr(first, to - first);
}

// A description as roff shows it: hyphens and backslashes escaped.
std::string roff(const std::string& text) {
  // A backslash begins an escape in roff, and a bare hyphen may be set as a typographic one that
  // cannot be searched for or copied as a minus. Going through the text once, character by
  // character, keeps the backslashes added here from being escaped again.
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(Census, TheManualsColumnTablesAreTheLegend) {
  std::string markdown = "| column | thing type | holds |\n|---|---|---|\n";
  std::string manual;
  // Builds both tables from the column list in the shape the manuals use, so a changed name or
  // description must also be changed in README.md and man/censara.1. A column without a thing
  // leaves the middle cell empty in the first and drops the "Thing type" sentence in the second.
  for (const census::CensusColumn& column : census::censusColumns()) {
    const std::string type = column.thing ? std::to_string(column.thing->type) : "";
    markdown +=
        "| `" + std::string(column.name) + "` | " + type + " | " + column.description + " |\n";
    manual += ".TP\n.B " + roff(std::string(column.name)) + "\n" +
              (type.empty() ? "" : "Thing type " + type + ". ") + roff(column.description) + ".\n";
  }
  EXPECT_EQ(tableIn("README.md", "<!-- columns:", "<!-- end of columns -->"), markdown);
  EXPECT_EQ(tableIn("man/censara.1", ".\\\" columns:", ".\\\" end of columns"), manual);
}

TEST(Census, PathsFromAListAndAWadOnStandardInput) {
  ScratchFolder folder;
  const Bytes e1 = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const Bytes e2 = WadBuilder().marker("E1M2").lump("THINGS", thing(68, 7)).bytes();
  const std::string a = folder.write("a.wad", e1);
  const std::string b = folder.write("b b.wad", e2);
  const std::string expected = kHeader + "\n" + csvRow(a, false, {"E1M1", "3", kOneGargoyle}) +
                               csvRow(b, false, {"E1M2", "3", kOneGolem}) +
                               csvRow(a, false, {"E1M1", "3", kOneGargoyle});
  // The list has a blank line, which is skipped, and a CR LF end, whose CR must not become part of
  // the name. The path on the command line comes before those of the list, although it stands
  // after the option.
  const std::string list = folder.write("list", a + "\n\n" + b + "\r\n");
  EXPECT_EQ(census({"--csv", "--skill", "2", "--files-from", list, a}).out,
            kHeader + "\n" + csvRow(a, false, {"E1M1", "3", kOneGargoyle}) +
                csvRow(a, false, {"E1M1", "3", kOneGargoyle}) +
                csvRow(b, false, {"E1M2", "3", kOneGolem}));
  // The last name has no null behind it and must be read all the same. The name with a blank in it
  // stays whole in both kinds of list.
  const Outcome nulls = census({"--csv", "--skill", "2", "-0", "--files-from", "-"}, false,
                               a + std::string(1, '\0') + b + std::string(1, '\0') + a);
  EXPECT_EQ(nulls.status, 0) << nulls.err;
  EXPECT_EQ(nulls.out, expected);

  const std::string wad(e2.begin(), e2.end());
  // Standard input is named "-" in the file column, and a member of a zip read from there
  // "-::IN.WAD".
  const Outcome piped = census({"--csv", "--skill", "2", "--no-header", "-"}, false, wad);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, csvRow("-", false, {"E1M2", "3", kOneGolem}));
  const Bytes zipped = testsupport::zipArchive({{"IN.WAD", e1}});
  const Outcome zip =
      census({"--csv", "--skill", "2", "-"}, false, std::string(zipped.begin(), zipped.end()));
  EXPECT_EQ(zip.out, kHeader + "\n" + csvRow("-::IN.WAD", false, {"E1M1", "3", kOneGargoyle}));
  const Outcome nothing = census({"--csv", "-"}, false, "");
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "censara: -: not a WAD file (it does not start with IWAD or PWAD)\n");

  // A list that cannot be read is a wrong command line with status 2, not a problem of one path
  // with status 1, and not even the header is written.
  const Outcome missing = census({"--csv", "--files-from", folder.at("none")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("censara: --files-from " + folder.at("none") + ": ", 0), 0u)
      << missing.err;
}

TEST(Census, AnInterruptEndsTheOutputAfterAWholeRow) {
  ScratchFolder folder;
  WadBuilder many;
  many.marker("E1M1").lump("THINGS", thing(66, 7));
  // The added entries share the data of the first THINGS lump, so the file grows by directory
  // entries alone. With 20,001 maps in 3 skill groups, each of the two paths would give 60,003
  // rows.
  for (int i = 0; i < 20000; ++i) many.entry("THINGS", many.dataOffset(1), 10);
  const std::string path = folder.write("many.wad", many.bytes());
  for (const char* form : {"--csv", "--json"}) {
    // The three limits set the interrupt before the first byte, after the first piece, and in the
    // midst of the rows.
    for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
      std::vector<std::string> arguments{"censara", form, "--jobs", "2", path, path};
      std::vector<const char*> argv;
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      const auto parsed =
          census::parseCensusArguments(static_cast<int>(argv.size()), argv.data(), 4);
      ASSERT_TRUE(parsed.options);
      FakeStreams streams;
      streams.interruptAfter = after;
      EXPECT_EQ(census::runCensus(*parsed.options, streams), 143);
      // A row takes at least 148 bytes for its values, commas and line end, so the 120,006 rows of
      // a full run would pass 17 million bytes. Staying below 5 million shows that the census did
      // stop.
      EXPECT_LT(streams.out.size(), 5000000u) << form << after;
      if (!streams.out.empty()) {
        // A reader of the cut output must find whole lines, so the last byte has to be a line end.
        // With nothing written there is no last byte, and back() on an empty string is undefined.
        EXPECT_EQ(streams.out.back(), '\n') << form << after;
      }
      EXPECT_EQ(streams.err, "") << form << after;
    }
  }
}

TEST(Census, AnInterruptedPageIsNotWritten) {
  // The page is written once every file is examined: an interrupt before that writes none,
  // since a page without the files not yet examined would look whole.
  ScratchFolder folder;
  WadBuilder wad;
  wad.marker("E1M1").lump("THINGS", thing(66, 7));
  const std::string path = folder.write("one.wad", wad.bytes());
  const char* argv[] = {"censara", "--html", path.c_str()};
  const auto parsed = census::parseCensusArguments(3, argv, 4);
  ASSERT_TRUE(parsed.options);
  FakeStreams streams;
  // 0 written bytes already reach this limit, so the census is interrupted while the file is still
  // to be examined.
  streams.interruptAfter = 0;
  EXPECT_EQ(census::runCensus(*parsed.options, streams), 143);
  EXPECT_EQ(streams.out, "");
  EXPECT_EQ(streams.err, "");
  // Once the page is begun it ends whole; the status still tells of the interrupt.
  FakeStreams late;
  // No byte leaves before the page is begun, so a limit of 1 lets the examination finish and
  // brings the interrupt with the page's first piece.
  late.interruptAfter = 1;
  EXPECT_EQ(census::runCensus(*parsed.options, late), 143);
  EXPECT_TRUE(late.out.ends_with("</html>\n")) << late.out.substr(0, 200);
}

TEST(Census, ManyEntriesOverOneLargeLumpCountItOnce) {
  // 20,000 THINGS entries over the same lump of 100,000 things: every entry is a row of its
  // own, and the run takes the time of its output, not of reading the lump 20,000 times.
  WadBuilder builder;
  builder.marker("E1M1").lump("THINGS", manyThings(66, 100000));
  const std::uint32_t offset = builder.dataOffset(1);
  // Each entry names the same 1,000,000 bytes, which are the 100,000 things of 10 bytes.
  for (int i = 0; i < 20000; ++i) builder.entry("THINGS", offset, 1000000);
  ScratchFolder folder;
  const std::string path = folder.write("H.WAD", builder.bytes());
  const Outcome run = census({"--csv", "--skill", "2", path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = split(run.out, '\n');
  // The header, 20,001 rows of one skill group, and the empty piece behind the last line end.
  ASSERT_EQ(lines.size(), 20003u);
  EXPECT_EQ(lines[20001], lines[2]);  // from the second on the entry before is a THINGS entry
  // split has taken the line end off the row while csvRow still has one, so the expected text is
  // cut to the row's length. The hit points are 100,000 times 40.
  EXPECT_EQ(lines[1], csvRow(path, false,
                             {"E1M1",
                              "3",
                              {{"gargoyle", "100000"},
                               {"monsters", "100000"},
                               {"monster_hit_points", "4000000"},
                               {"things", "100000"}}})
                          .substr(0, lines[1].size()));
}

// --- Folders and archives ------------------------------------------------------------------

TEST(Census, AFolderGivesItsWadsAndZipsBelowInByteOrderWithoutFollowingFolderLinks) {
  // The tree holds names to be taken and names to be passed over. notes.txt and wad do not end in
  // a wanted extension, although both hold a WAD. linked and x.wad are links to a folder and are
  // not entered, even under a WAD's name, while f.wad links to a file and is read.
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", {}).bytes();
  folder.write("maps/a.wad", wad);
  folder.write("maps/B.WAD", wad);
  folder.write("maps/sub.wad", wad);
  folder.write("maps/sub/c.Wad", wad);
  folder.write("maps/sub/d.ZIP", testsupport::zipArchive({{"IN.WAD", wad}}));
  folder.write("maps/d\x82r/caf\x82.wad", wad);  // no UTF-8: code page 437 in the output
  folder.write("maps/notes.txt", wad);
  folder.write("maps/wad", wad);
  folder.write("elsewhere/e.wad", wad);
  const std::filesystem::path elsewhere = folder.path() / "elsewhere";
  std::filesystem::create_directory_symlink(elsewhere, folder.path() / "maps/linked");
  std::filesystem::create_directory_symlink(elsewhere, folder.path() / "maps/x.wad");
  std::filesystem::create_symlink(folder.path() / "elsewhere/e.wad", folder.path() / "maps/f.wad");

  const std::string maps = folder.at("maps");
  // Byte order puts B (0x42) before a (0x61), and sub.wad before the contents of sub/, since the
  // dot (0x2E) comes before the slash (0x2F). The folder named with byte 0x82 sorts by that raw
  // byte, though it is shown as UTF-8.
  const std::string expected = maps + "/B.WAD\n" + maps + "/a.wad\n" + maps +
                               "/d\xC3\xA9r/caf\xC3\xA9.wad\n" + maps + "/f.wad\n" + maps +
                               "/sub.wad\n" + maps + "/sub/c.Wad\n" + maps + "/sub/d.ZIP::IN.WAD\n";
  const Outcome run = census({"--csv", "--skill", "1", maps});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileColumn(run.out), expected);
  // A slash at the end of the folder's name must not be doubled in the paths below it.
  const Outcome slash = census({"--csv", "--skill", "1", maps + "/"});
  EXPECT_EQ(fileColumn(slash.out), expected);
}

TEST(Census, AZipGivesItsWadMembersInOrderAndNamesTheOnesThatAreNoWad) {
  ScratchFolder folder;
  const Bytes e1 = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const Bytes e2 =
      WadBuilder().identification("IWAD").marker("E1M2").lump("THINGS", thing(68, 7)).bytes();
  // readme.txt and the folder entry are passed over without a word, since their names do not claim
  // to be a WAD. bad.wad does claim it, so it gets a problem and the status becomes 1, while the
  // members around it still give their rows.
  const std::string zip =
      folder.write("maps.zip", testsupport::zipArchive({{"E1.WAD", e1},
                                                        {"docs/readme.txt", {'h', 'i'}},
                                                        {"maps/E2.wad", e2},
                                                        {"bad.wad", {'h', 'e', 'l', 'l', 'o'}},
                                                        {"maps/", {}}}));
  const Outcome run = census({"--csv", "--skill", "2", zip});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kHeader + "\n" + csvRow(zip + "::E1.WAD", false, {"E1M1", "3", kOneGargoyle}) +
                         csvRow(zip + "::maps/E2.wad", false, {"E1M2", "3", kOneGolem}));
  EXPECT_EQ(run.err, "censara: " + zip +
                         "::bad.wad: not a WAD file (it does not start with IWAD or PWAD)\n");
}

TEST(Census, MemberNamesFlaggedAsUtf8StayWholeAndOthersAreCodePage437) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", {}).bytes();
  // The second argument sets the flag that declares the names to be UTF-8. Without it, as in
  // p.zip, byte 0x82 is read as code page 437, where it is e with an acute, so both names end up
  // as UTF-8 in the output.
  const std::string flagged =
      folder.write("u.zip", testsupport::zipArchive({{"caf\xC3\xA9/\xC3\x91u.wad", wad}}, true));
  const std::string plain = folder.write("p.zip", testsupport::zipArchive({{"cp\x82.wad", wad}}));
  const Outcome run = census({"--csv", "--skill", "1", flagged, plain});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileColumn(run.out),
            flagged + "::caf\xC3\xA9/\xC3\x91u.wad\n" + plain + "::cp\xC3\xA9.wad\n");
}

TEST(Census, AMemberWhoseNameIsFlaggedAsUtf8ButIsNoneIsReadAsCodePage437) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const std::string zip = folder.write(
      "u.zip",
      testsupport::zipArchive({{"A.WAD", wad}, {"\xC3\xC3.wad", wad}, {"B.WAD", wad}}, true));
  const Outcome run = census({"--csv", "--skill", "2", zip});
  EXPECT_EQ(run.status, 0) << run.err;
  const Row row{"E1M1", "3", kOneGargoyle};
  EXPECT_EQ(run.out, kHeader + "\n" + csvRow(zip + "::A.WAD", false, row) +
                         csvRow(zip + "::\xE2\x94\x9C\xE2\x94\x9C.wad", false, row) +
                         csvRow(zip + "::B.WAD", false, row));
  EXPECT_EQ(run.err, "");
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  // The old value is copied before setenv, since the memory getenv points to may be changed by it.
  // The name is kept as a pointer and must outlive the object; the callers pass literals. Other
  // threads must not be reading the environment meanwhile, so the object is made before the census
  // starts its workers.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // An absent variable and an empty one are told apart by the optional: the first is removed
    // again, the second is set back to the empty text.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, perhaps over a change made in between.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Census, AMemberIsInflatedNoFurtherThanItsHeaderDirectoryAndLumpsReach) {
  // Bytes past a WAD's header, directory and lumps are never read, so they are not inflated:
  // however many there are (a zip bomb of zeros), they take neither the memory share nor a
  // scratch file, and change no count. The temporary folder is missing, so that a member that
  // needed a scratch file could not be read.
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  Bytes padded = wad;
  // Adds 8 MiB of zeros behind the whole WAD. Its header and directory still lead to the same
  // lumps, so the row must be that of the short one.
  padded.resize(wad.size() + (8u << 20));
  // The 12 bytes are a full header: PWAD, 0 entries, and a directory offset of 0. With no
  // directory to read, nothing past the header is needed, and the member ends as "no map" with the
  // status still 0.
  Bytes empty{'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0};
  empty.resize(8u << 20);
  const std::string zip = folder.write(
      "z.zip",
      testsupport::zipArchive({{"E1.WAD", wad}, {"PADDED.WAD", padded}, {"EMPTY.WAD", empty}}));
  const std::string expected = kHeader + "\n" +
                               csvRow(zip + "::E1.WAD", false, {"E1M1", "3", kOneGargoyle}) +
                               csvRow(zip + "::PADDED.WAD", false, {"E1M1", "3", kOneGargoyle});
  {
    const ScopedVariable noTemporaryFolder("TMPDIR", folder.at("missing"));
    const Outcome run = census({"--csv", "--skill", "2", zip});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "censara: " + zip + "::EMPTY.WAD: no map\n");
  }
  // A member that is neither a WAD nor a zip by its first bytes is inflated to its end, where
  // the end record of an archive behind a stub would stand; its zeros take no room on the disk.
  const std::string zeros =
      folder.write("zeros.zip", testsupport::zipArchive({{"ZEROS.WAD", Bytes(8u << 20)}}));
  const Outcome run = census({"--csv", "--skill", "2", zeros});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "censara: " + zeros +
                         "::ZEROS.WAD: not a WAD file (it does not start with IWAD or PWAD)\n");
}

TEST(Census, AMemberLargerThanTheMemoryShareGoesThroughAScratchFile) {
  // With --jobs 4 each worker holds 2 MiB of a member; this one's directory lies behind
  // 3 MiB of lump data that is not all zeros.
  ScratchFolder folder;
  Bytes filler(3u << 20);
  // The bytes count up in steps of 7 and wrap at 256, which makes 0, 7, 14 and so on. Were they
  // zeros, they could be kept without taking room, and the scratch file would not be put to the
  // test.
  for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes wad =
      WadBuilder().lump("FILLER", filler).marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const std::string zip = folder.write("big.zip", testsupport::zipArchive({{"BIG.WAD", wad}}));
  const Outcome run = census({"--csv", "--skill", "2", "--jobs", "4", zip});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            kHeader + "\n" + csvRow(zip + "::BIG.WAD", false, {"E1M1", "3", kOneGargoyle}));
  // The same run again with a temporary folder that does not exist. Its failure proves that the
  // first run did go through a file, and that the lack of one becomes a problem of that member
  // with no row made.
  const ScopedVariable noTemporaryFolder("TMPDIR", folder.at("missing"));
  const Outcome without = census({"--csv", "--skill", "2", "--jobs", "4", zip});
  EXPECT_EQ(without.status, 1);
  EXPECT_EQ(without.out, kHeader + "\n");
  EXPECT_EQ(without.err.rfind("censara: " + zip + "::BIG.WAD: no temporary file in ", 0), 0u)
      << without.err;
}

// A zip of one member, deflated, as bytes.
Bytes zipOf(const std::string& name, const Bytes& bytes) {
  return testsupport::zipArchive({{name, bytes}});
}

TEST(Census, FilesAreJudgedByWhatTheyHoldNotByTheirNames) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const Bytes pk3 = testsupport::zipArchive(
      {{"maps/E1M5.wad", wad}, {"textures/wall.png", {'P', 'N', 'G'}}, {"maps/e1m6.WAD", wad}});
  // The contents and the extension disagree on purpose: a WAD called .zip must be read as a WAD,
  // and a zip called .wad must be opened and its member named after it.
  const std::string wadNamedZip = folder.write("set/a-wad.zip", wad);
  const std::string zipNamedWad = folder.write("set/b-zip.wad", zipOf("IN.WAD", wad));
  const std::string mod = folder.write("set/c-mod.PK3", pk3);
  folder.write("set/d-mod.pk4", pk3);  // not a name a folder's files are opened by
  Bytes stubbed = testsupport::bytesOf("MZ\x90 a program that unpacks what follows");
  const Bytes zip = zipOf("S.WAD", wad);
  // The archive is put behind the stub as it is, so the offsets it records still count from its
  // own first byte and not from the start of the file. The reader has to allow for the stub's
  // length to find the members.
  stubbed.insert(stubbed.end(), zip.begin(), zip.end());
  const std::string selfExtracting = folder.write("set/e-setup.exe", stubbed);
  const Row row{"E1M1", "3", kOneGargoyle};

  // The program stands in the set folder too, but its extension is not one that a folder's files
  // are opened by. It is read because it is named as a path, and so its row comes once.
  const Outcome run = census({"--csv", "--skill", "2", folder.at("set"), selfExtracting});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kHeader + "\n" + csvRow(wadNamedZip, false, row) +
                         csvRow(zipNamedWad + "::IN.WAD", false, row) +
                         csvRow(mod + "::maps/E1M5.wad", false, row) +
                         csvRow(mod + "::maps/e1m6.WAD", false, row) +
                         csvRow(selfExtracting + "::S.WAD", false, row));
  EXPECT_EQ(run.err, "");
}

TEST(Census, ArchivesInArchivesAreReadFourDeep) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  // Five archives, each inside the next, each with a WAD of its own beside the one inside it.
  Bytes nested = testsupport::zipArchive({{"W5.WAD", wad}});
  // Builds from the inside out: the innermost archive is there already, and the step for level 4
  // packs it as L5.zip beside W4.WAD. After level 1 the bytes are those of L1.zip.
  for (int level = 4; level >= 1; --level) {
    const std::string n = std::to_string(level);
    nested = testsupport::zipArchive(
        {{"W" + n + ".WAD", wad}, {"L" + std::to_string(level + 1) + ".zip", nested}});
  }
  const std::string outer = folder.write("L1.zip", nested);
  const Row row{"E1M1", "3", kOneGargoyle};
  std::string expected = kHeader + "\n";
  std::string shown = outer;
  // Follows the same nesting from the outside in. After the fourth step shown is the path of
  // L5.zip, the archive that lies inside 4 others and is refused, so W5.WAD has no row.
  for (int level = 1; level <= 4; ++level) {
    expected += csvRow(shown + "::W" + std::to_string(level) + ".WAD", false, row);
    shown += "::L" + std::to_string(level + 1) + ".zip";
  }
  // One worker and eight must agree, since nested members may be shared out among the workers.
  for (const char* jobs : {"1", "8"}) {
    const Outcome run = census({"--csv", "--skill", "2", "--jobs", jobs, outer});
    EXPECT_EQ(run.status, 1) << jobs;
    EXPECT_EQ(run.out, expected) << jobs;
    EXPECT_EQ(run.err, "censara: " + shown + ": an archive inside 4 others is not read\n") << jobs;
  }
}

TEST(Census, OtherArchiveFormatsAreNamedAndRefused) {
  ScratchFolder folder;
  Bytes tar(1024, 0);
  const std::string ustar = "ustar";
  // The mark of a tar archive stands not at its start but at byte 257, inside the first 512-byte
  // header block. The rest being zeros, the first bytes say nothing about the format.
  std::copy(ustar.begin(), ustar.end(), tar.begin() + 257);
  // clang-format off
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {{'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4}, "7z archives are not read"},
      {{'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0}, "RAR archives are not read"},
      {{0x1F, 0x8B, 8, 0, 0, 0, 0, 0}, "gzip files are not read"},
      {{'B', 'Z', 'h', '9', '1', 'A', 'Y', '&'}, "bzip2 files are not read"},
      {{0xFD, '7', 'z', 'X', 'Z', 0, 0, 4}, "xz files are not read"},
      {tar, "tar archives are not read"},
  };
  // clang-format on
  std::vector<std::string> paths{"--csv"};
  std::string expected;
  std::vector<testsupport::ZipMember> members;
  // Each sample is written as a file and also kept as a zip member, so the same refusal is
  // expected twice. The problems of the files come first, because their paths stand before that of
  // the zip.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "f" + std::to_string(i) + ".wad";
    paths.push_back(folder.write(name, cases[i].first));
    members.push_back({name, cases[i].first});
    expected += "censara: " + paths.back() + ": " + cases[i].second + "\n";
  }
  const std::string zip = folder.write("all.zip", testsupport::zipArchive(members));
  paths.push_back(zip);
  for (std::size_t i = 0; i < cases.size(); ++i)
    expected += "censara: " + zip + "::" + members[i].name + ": " + cases[i].second + "\n";
  const Outcome run = census(paths);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kHeader + "\n");
  EXPECT_EQ(run.err, expected);
}

TEST(Census, MembersThatAreNotReadGetANoteAndDamagedOnesAProblem) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  testsupport::ZipEntry encrypted = testsupport::storedEntry("SECRET.WAD", wad);
  // Bit 0 of a zip entry's flags marks it as encrypted. The bytes themselves are left as they
  // were, so the refusal has to come from the flag.
  encrypted.flags = 0x0001;
  testsupport::ZipEntry bzip2 = testsupport::storedEntry("BZ.WAD", wad);
  // 12 is the number of bzip2 in the zip format. The data is in fact stored, which shows that the
  // method alone decides.
  bzip2.method = 12;
  testsupport::ZipEntry badCrc = testsupport::deflatedEntry("BAD.WAD", wad);
  // One flipped bit makes the recorded checksum differ from that of the inflated bytes. This
  // damage is what raises the status to 1; the encrypted and the bzip2 member are notes.
  badCrc.crc ^= 0x10;
  const std::string zip =
      folder.write("mixed.zip", testsupport::ZipBuilder()
                                    .add(encrypted)
                                    .add(bzip2)
                                    .add(badCrc)
                                    .add(testsupport::storedEntry("OK.WAD", wad))
                                    .bytes());
  const std::string none = folder.write(
      "docs.zip", testsupport::zipArchive({{"README.TXT", {'h', 'i'}}, {"maps/", {}}}));
  const Outcome run = census({"--csv", "--skill", "2", zip, none});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kHeader + "\n" + csvRow(zip + "::OK.WAD", false, {"E1M1", "3", kOneGargoyle}));
  EXPECT_EQ(run.err, "censara: " + zip + "::SECRET.WAD: an encrypted member is not read\n" +
                         "censara: " + zip +
                         "::BZ.WAD: a member compressed with bzip2 (method 12) is not read\n" +
                         "censara: " + zip + "::BAD.WAD: damaged member: its CRC does not match\n" +
                         "censara: " + none + ": no WAD in the archive\n");
  // Notes alone leave the status as it is.
  EXPECT_EQ(census({"--csv", none}).status, 0);
}

// --- Problems ------------------------------------------------------------------------------

TEST(Census, EachPathThatCannotBeExaminedGetsOneLineAndTheOthersGoOn) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  const std::string good = folder.write("good.wad", wad);
  const std::string empty = folder.write("empty.wad", std::string());
  const std::string text = folder.write("text.wad", std::string("PWA"));
  // The length is given because the text holds null bytes, at the first of which a plain literal
  // would end. Letter case counts in the identification, so twelve bytes of an otherwise full
  // header are still no WAD.
  const std::string lower = folder.write("lower.wad", std::string("pwad\0\0\0\0\0\0\0\0", 12));
  const std::string junk = folder.write("junk.zip", std::string(5000, 'x'));
  Bytes zip = testsupport::zipArchive({{"A.WAD", wad}, {"B.WAD", wad}});
  // Cut inside the second member's local header.
  const std::string signature = "PK\x03\x04";
  // The search starts one byte in, to pass over the signature of the first member. A cut 20 bytes
  // into the second header falls within its 30 fixed bytes, and the central directory that would
  // follow is gone with it.
  const auto second = std::search(zip.begin() + 1, zip.end(), signature.begin(), signature.end());
  ASSERT_NE(second, zip.end());
  const auto cutAt = static_cast<std::size_t>(second - zip.begin()) + 20;
  const std::string cut = folder.write("cut.zip", testsupport::cut(zip, cutAt));
  std::filesystem::create_directories(folder.path() / "pipes");
  // Opening a pipe to read waits until somebody opens it to write, and nobody does here. The
  // census must see what kind of file it is before it opens it that way, or this test would hang.
  ASSERT_EQ(::mkfifo(folder.at("pipes/p.wad").c_str(), 0600), 0);
  const std::string missing = folder.at("missing.wad");

  // The good WAD is named twice, in the midst of the bad paths and at the end, and gives its row
  // both times. The problems must come in the order of the paths.
  const Outcome run = census({"--csv", "--skill", "2", missing, empty, good, text, lower, junk, cut,
                              folder.at("pipes"), good});
  EXPECT_EQ(run.status, 1);
  const std::string row = csvRow(good, false, {"E1M1", "3", kOneGargoyle});
  // A cut archive has lost its central directory, which says what it holds.
  EXPECT_EQ(run.out, kHeader + "\n" + row + row);
  const std::string notWad = ": not a WAD file (it does not start with IWAD or PWAD)\n";
  const std::vector<std::string> errors = split(run.err, '\n');
  // Seven problems and the empty piece behind the last line end. The missing file is among them,
  // so one line for each bad path is enough to fill the list.
  ASSERT_EQ(errors.size(), 8u) << run.err;
  EXPECT_EQ(errors[0], "censara: " + missing + ": cannot open: No such file or directory");
  EXPECT_EQ(errors[1] + "\n", "censara: " + empty + notWad);
  EXPECT_EQ(errors[2] + "\n", "censara: " + text + notWad);
  EXPECT_EQ(errors[3] + "\n", "censara: " + lower + notWad);
  EXPECT_EQ(errors[4] + "\n", "censara: " + junk + notWad);
  EXPECT_EQ(errors[5], "censara: " + cut + ": damaged archive: it has no end record");
  EXPECT_EQ(errors[6], "censara: " + folder.at("pipes") + "/p.wad: cannot open: not a plain file");
  EXPECT_EQ(errors[7], "");
}

TEST(Census, ControlCharactersInNamesReachStandardErrorAsQuestionMarks) {
  // A name may hold a line end or a terminal's escape sequence: each problem stays one line,
  // and neither it nor the progress line can move the cursor or recolour the terminal.
  ScratchFolder folder;
  const Bytes wad = WadBuilder().lump("THINGS", {}).bytes();
  // This name holds a line end and a sequence that clears the screen. Written as it is, it would
  // split the problem into two lines.
  const std::string zip = folder.write(
      "z.zip", testsupport::zipArchive({{"a\x1b[2J\nb.wad", testsupport::Bytes{'n', 'o'}}}));
  const std::string bad = folder.write("x\ry\x7f.wad", std::string("no WAD"));
  const std::string good = folder.write("c\x1b]0;t\a.wad", wad);
  const Outcome run = census({"--csv", "--jobs", "1", zip, bad, good}, true);
  EXPECT_EQ(run.status, 1);
  const std::string notWad = ": not a WAD file (it does not start with IWAD or PWAD)\n";
  EXPECT_NE(run.err.find("censara: " + zip + "::a?[2J?b.wad" + notWad), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("censara: " + folder.at("x?y?.wad") + notWad), std::string::npos)
      << run.err;
  std::string erased = run.err;
  // Takes out the control sequences that the progress line brings of its own accord, so that what
  // is left must come from names. The longest erase goes first: if ESC [K were removed before it,
  // the carriage return in front would remain and be taken for one out of a name.
  for (std::string_view erase : {"\r\x1b[K", "\rcensara: ", "\x1b[K"})
    for (auto at = erased.find(erase); at != std::string::npos; at = erased.find(erase))
      erased.erase(at, erase.size());
  EXPECT_EQ(erased.find_first_of("\r\x1b\x7f\a"), std::string::npos) << run.err;
  // Two problems and the summary.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
}

TEST(Census, NoFurtherPathIsExaminedOnceStandardOutputFails) {
  // A full disk or a closed pipe behind standard output: the census ends soon after, rather
  // than examining every remaining path for rows that cannot be written.
  ScratchFolder folder;
  const Bytes wad = WadBuilder().marker("E1M1").lump("THINGS", thing(66, 7)).bytes();
  std::vector<std::string> arguments{"censara", "--csv", "--jobs", "1"};
  arguments.push_back(folder.write("a.wad", wad));
  for (int i = 0; i < 20; ++i) arguments.push_back(folder.at("missing" + std::to_string(i)));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const census::CensusArguments parsed =
      census::parseCensusArguments(static_cast<int>(argv.size()), argv.data(), 1);
  ASSERT_TRUE(parsed.options);
  FakeStreams streams;
  // Room for the header and its line end and not a byte more, so the first row is the piece that
  // is refused.
  streams.writable = kHeader.size() + 1;
  EXPECT_EQ(census::runCensus(*parsed.options, streams), 1);
  EXPECT_EQ(streams.out, kHeader + "\n");
  // None of the 20 missing paths is reported, which shows that they were not tried. The failed
  // output shows in the status alone.
  EXPECT_EQ(streams.err, "");
}

TEST(Census, TheSameOutputWhateverTheNumberOfWorkers) {
  ScratchFolder folder;
  // One file with more rows than a waiting file may hold, so workers behind it wait.
  WadBuilder many;
  many.marker("E1M1").lump("THINGS", thing(66, 7));
  for (int i = 0; i < 20000; ++i) many.entry("THINGS", many.dataOffset(1), 10);
  folder.write("set/00-many.wad", many.bytes());
  std::vector<testsupport::ZipMember> members;
  std::string real = std::string(CENSUS_SOURCE_DIR) + "/../shared/wads";
  if (!std::filesystem::is_directory(real)) real = CENSUS_WADS_DIR;
  for (const auto& entry : std::filesystem::directory_iterator(real)) {
    if (!common::endsWithNoCase(entry.path().string(), ".wad")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = entry.path().filename().string();
    folder.write("set/" + name, bytes);
    // The first five WADs found also become the members of the archives below.
    if (members.size() < 5) members.push_back({name, bytes});
  }
  folder.write("set/all.zip", testsupport::zipArchive(members));
  // Members over several workers, a zip in the zip among them, and a member that is no WAD.
  members.insert(members.begin() + 2, {"inner.zip", testsupport::zipArchive(members)});
  members.push_back({"bad.wad", {'n', 'o'}});
  folder.write("set/nested.zip", testsupport::zipArchive(members));
  folder.write("set/bad.wad", std::string("nothing"));
  // The folder, a path that does not exist, and the real maps once more. bad.wad and none.wad are
  // problems, so status 1 is expected, and the order of the error lines is compared along with the
  // rows.
  const std::vector<std::string> paths{folder.at("set"), folder.at("none.wad"), real};
  for (const char* form : {"--csv", "--json", "--html"}) {
    std::vector<std::string> one{form, "--multiplayer", "--jobs", "1"};
    one.insert(one.end(), paths.begin(), paths.end());
    const Outcome first = census(one);
    EXPECT_EQ(first.status, 1);
    // The comparison is of use only if there is enough output for the workers to get in each
    // other's way; more than 4 MiB makes sure of that.
    EXPECT_GT(first.out.size(), 4u * 1024 * 1024) << form;
    for (const char* jobs : {"8", "3"}) {
      std::vector<std::string> more{form, "--multiplayer", "--jobs", jobs};
      more.insert(more.end(), paths.begin(), paths.end());
      const Outcome other = census(more);
      EXPECT_EQ(other.status, first.status) << form << jobs;
      // The texts are compared inside EXPECT_TRUE, since EXPECT_EQ would print both of them,
      // megabytes each, when they differ.
      EXPECT_TRUE(other.out == first.out) << form << " --jobs " << jobs;
      EXPECT_EQ(other.err, first.err) << form << " --jobs " << jobs;
    }
  }
}

TEST(Census, TheProgressLineShowsOnATerminalForMoreThanOneFileAndIsGoneAtTheEnd) {
  ScratchFolder folder;
  const Bytes wad = WadBuilder().lump("THINGS", {}).bytes();
  const std::string a = folder.write("a.wad", wad);
  const std::string b = folder.write("b.wad", wad);
  const Outcome two = census({"--csv", "--jobs", "1", a, b, folder.at("c.wad")}, true);
  // The first thing on standard error must be a progress line, before the problem of the third
  // path is known.
  EXPECT_EQ(two.err.rfind("\rcensara: ", 0), 0u) << two.err;
  // Before the problem is written the progress line is erased. Without that, the rest of a longer
  // progress line would stand behind the message.
  EXPECT_NE(two.err.find("\r\x1b[Kcensara: " + folder.at("c.wad") + ": cannot open"),
            std::string::npos)
      << two.err;
  // The progress line is erased, then the summary stands on a line of its own.
  const std::string summary = "censara: 2 files, 2 maps, 6 rows, 0 notes, 1 problem\n";
  // The 4 extra bytes are the carriage return, ESC, [ and K in front of the summary.
  EXPECT_EQ(two.err.substr(two.err.size() - summary.size() - 4), "\r\x1b[K" + summary);
  // With a single path there is no progress line, yet the terminal still gets the summary, with
  // "file" and "map" in the singular and "problems" for 0.
  EXPECT_EQ(census({"--csv", a}, true).err,
            "censara: 1 file, 1 map, 3 rows, 0 notes, 0 problems\n");
  EXPECT_EQ(census({"--csv", a, b}, false).err, "");
}

TEST(Census, TheProgressLineFitsItsTerminalsWidth) {
  // A line wider than its terminal wraps, and the erasing of the line would take away only
  // its last row: the name is cut to leave the line one column short of the width.
  ScratchFolder folder;
  const Bytes wad = WadBuilder().lump("THINGS", {}).bytes();
  const std::vector<std::string> paths{folder.write(std::string(70, 'a') + ".wad", wad),
                                       folder.write(std::string(70, 'b') + ".wad", wad),
                                       folder.write("c.wad", wad)};
  // A width of 0 means that it is not known, and 80 is then expected. At 12 columns little more
  // than "censara: " with its 9 characters fits, so the cutting of the name must cope with almost
  // no room.
  for (std::size_t columns : {0, 40, 12}) {
    std::vector<std::string> arguments{"censara", "--csv", "--jobs", "1"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const census::CensusArguments parsed =
        census::parseCensusArguments(static_cast<int>(argv.size()), argv.data(), 1);
    ASSERT_TRUE(parsed.options);
    FakeStreams streams(true);
    streams.columns = columns;
    EXPECT_EQ(census::runCensus(*parsed.options, streams), 0);
    const std::size_t width = columns == 0 ? 80 : columns;
    std::size_t lines = 0;
    // Each progress line runs from its carriage return to the ESC [K behind it. The final erasing
    // has no "censara: " after its carriage return and is not taken for a line.
    for (std::size_t at = streams.err.find("\rcensara: "); at != std::string::npos;
         at = streams.err.find("\rcensara: ", at + 1)) {
      const std::size_t end = streams.err.find("\x1b[K", at);
      ASSERT_NE(end, std::string::npos);
      // The carriage return at the start is left out of the length. At width 40 the line may thus
      // have at most 39 characters.
      EXPECT_LT(end - at - 1, width) << streams.err.substr(at + 1, end - at - 1);
      ++lines;
    }
    // Without a single progress line the loop would check nothing and the test would pass for no
    // reason.
    EXPECT_GT(lines, 0u) << columns;
  }
}

// --- The command line ----------------------------------------------------------------------

struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  std::string errorStart;  // the start of standard error
};

// A fixture of this unnamed namespace; the parser's result type of the same name is reached as
// census::CensusArguments.
class CensusArguments : public testing::TestWithParam<ArgumentCase> {};

std::string skillRefused(const std::string& value) {
  return "censara: --skill: '" + value + "' is not a whole number from 1 to 7\n";
}
std::string jobsRefused(const std::string& value) {
  return "censara: --jobs: '" + value + "' is not a whole number from 1 up\n";
}

// The start of the error is compared and the usage is sought anywhere behind it, so the usage text
// may change without touching the table. Nothing may reach standard output, where a caller would
// take it for rows.
TEST_P(CensusArguments, BadOnesGetTheUsageAndStatus2) {
  const ArgumentCase& c = GetParam();
  const Outcome run = census(c.arguments);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u) << run.err;
  EXPECT_NE(run.err.find("usage: censara --csv"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Census, CensusArguments,
    testing::Values(ArgumentCase{{"x.wad"}, 2, "censara: --csv, --json or --html is needed\n"},
                    ArgumentCase{{"--csv", "--json", "x.wad"}, 2,
                                 "censara: --csv and --json cannot be used together\n"},
                    ArgumentCase{{"--html", "--csv", "x.wad"}, 2,
                                 "censara: --csv and --html cannot be used together\n"},
                    ArgumentCase{{"--json", "--html", "x.wad"}, 2,
                                 "censara: --json and --html cannot be used together\n"},
                    ArgumentCase{{"--html", "--skill", "2", "x.wad"}, 2,
                                 "censara: --skill: the page always shows all three skill groups\n"},
                    ArgumentCase{{"--html", "--skill", "9", "x.wad"}, 2, skillRefused("9")},
                    ArgumentCase{{"--html=1", "x.wad"}, 2, "censara: --html: takes no value\n"},
                    ArgumentCase{{"--columns", "--html"}, 2,
                                 "censara: --columns takes no other option and no PATH\n"},
                    ArgumentCase{{"--csv"}, 2, "censara: a PATH or --files-from FILE is needed\n"},
                    ArgumentCase{{"--bogus"}, 2, "censara: unknown option '--bogus'\n"},
                    ArgumentCase{{"--csv", "-x", "a.wad"}, 2, "censara: unknown option '-x'\n"},
                    ArgumentCase{{"--csv", "--bogus\x1b[2J", "a.wad"}, 2,
                                 "censara: unknown option '--bogus?[2J'\n"},
                    ArgumentCase{{"--csv", "--skill", "0", "x.wad"}, 2, skillRefused("0")},
                    ArgumentCase{{"--csv", "--skill", "8", "x.wad"}, 2, skillRefused("8")},
                    ArgumentCase{{"--csv", "--skill", "two", "x.wad"}, 2, skillRefused("two")},
                    ArgumentCase{{"--csv", "--skill=+2", "x.wad"}, 2, skillRefused("+2")},
                    ArgumentCase{{"--csv", "x.wad", "--skill"}, 2,
                                 "censara: --skill: a value is needed\n"},
                    ArgumentCase{{"--csv", "--jobs", "0", "x.wad"}, 2, jobsRefused("0")},
                    ArgumentCase{{"--csv", "--jobs", "-3", "x.wad"}, 2, jobsRefused("-3")},
                    ArgumentCase{{"--csv", "--jobs", "x", "x.wad"}, 2, jobsRefused("x")},
                    ArgumentCase{{"--csv", "--jobs", "1.5", "x.wad"}, 2, jobsRefused("1.5")},
                    ArgumentCase{{"--csv", "--jobs", "", "x.wad"}, 2, jobsRefused("")},
                    ArgumentCase{{"--csv", "--jobs", "99999999999999999999", "x.wad"}, 2,
                                 jobsRefused("99999999999999999999")},
                    ArgumentCase{{"--csv=true,x", "x.wad"}, 2, "censara: --csv: takes no value\n"},
                    ArgumentCase{{"--csv", "--files-from="}, 2,
                                 "censara: --files-from: a FILE is needed\n"},
                    ArgumentCase{{"--csv", "--files-from", "-", "a.wad", "-"}, 2,
                                 "censara: '-' as a PATH and --files-from - cannot both read "
                                 "standard input\n"},
                    ArgumentCase{{"--columns", "--csv"}, 2,
                                 "censara: --columns takes no other option and no PATH\n"},
                    ArgumentCase{{"--csv", "--bogus", "x.wad"}, 2, "censara: unknown option"}));
// clang-format on

CensusOptions parsed(std::vector<const char*> arguments, std::size_t processors = 4) {
  arguments.insert(arguments.begin(), "censara");
  const auto result = census::parseCensusArguments(static_cast<int>(arguments.size()),
                                                   arguments.data(), processors);
  // The function returns a value, so a fatal ASSERT cannot be used here. A refusal is recorded
  // with its message, and default options are returned so that the caller's checks still run.
  EXPECT_TRUE(result.options) << result.error;
  return result.options.value_or(CensusOptions{});
}

TEST(Census, HelpShowsTheWholeUsageAndChoicesAreRead) {
  for (const char* help : {"--help", "-h"}) {
    // --help ends the reading of the arguments: the unknown option behind it is not reported, and
    // the usage goes to standard output with status 0.
    const Outcome run = census({"--csv", help, "--bogus"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(census::kCensusUsage));
    EXPECT_EQ(run.err, "");
  }

  // A lone "-" is a path, and behind "--" even "-b.zip" and "--csv" are paths. The second of these
  // must not clash with --json, as it would in front of the mark.
  const CensusOptions options = parsed({"--json", "--skill", "5", "--multiplayer", "--jobs", "3",
                                        "a.wad", "-", "--", "-b.zip", "--csv"});
  EXPECT_EQ(options.form, census::CensusForm::Json);
  EXPECT_EQ(options.choices.skill, 5);
  EXPECT_EQ(options.choices.multiplayer, core::Multiplayer::Include);
  EXPECT_EQ(options.jobs, 3u);
  EXPECT_EQ(options.paths, (std::vector<std::string>{"a.wad", "-", "-b.zip", "--csv"}));
  EXPECT_TRUE(options.header);
  EXPECT_FALSE(options.filesFrom);

  const CensusOptions defaults = parsed({"--csv", "a.wad"}, 6);
  EXPECT_EQ(defaults.choices.skill, 7);
  EXPECT_EQ(defaults.choices.multiplayer, core::Multiplayer::Exclude);
  // Without --jobs the number of workers is that of the processors handed to the parser, here 6.
  EXPECT_EQ(defaults.jobs, 6u);
  EXPECT_EQ(defaults.processors, 6u);

  // Of a repeated option the last one counts; values may follow an equals sign.
  const CensusOptions repeated =
      parsed({"--csv", "--csv", "--skill", "1", "--skill=3", "--jobs=2", "--jobs", "1000",
              "--files-from", "a", "--files-from=b", "-0", "--null", "--no-header"});
  EXPECT_EQ(repeated.choices.skill, 3);
  // The number of jobs is kept as asked, though it is far above the 4 processors given.
  EXPECT_EQ(repeated.jobs, 1000u);
  EXPECT_EQ(repeated.filesFrom, "b");
  EXPECT_TRUE(repeated.nullSeparated);
  EXPECT_FALSE(repeated.header);
  EXPECT_TRUE(repeated.paths.empty());

  const char* plain[] = {"censara", "--csv", "a.wad"};
  const char* lone[] = {"censara", "--help"};
  const char* version[] = {"censara", "--version"};
  // A lone --help or --version is not a census command line, and neither is the program's name
  // without arguments. The count decides how much of argv is looked at: the 1 here hides the
  // --help behind it.
  EXPECT_FALSE(census::isCensusCommandLine(1, lone));
  EXPECT_FALSE(census::isCensusCommandLine(2, lone));
  EXPECT_FALSE(census::isCensusCommandLine(2, version));
  EXPECT_TRUE(census::isCensusCommandLine(3, plain));
}

// The program itself: a census command line runs the census, a lone --help shows its usage,
// a lone --version the version.
TEST(Census, TheProgramRunsTheCensusForACensusCommandLine) {
  ScratchFolder folder;
  const std::string wad =
      folder.write("E1.WAD", WadBuilder().marker("E1M1").lump("THINGS", {}).bytes());
  // Runs the built program through the shell, with its two streams sent to files that are read
  // back at once, since the next call overwrites them. The single quotes keep blanks in the paths
  // together, so a path with a single quote in it would break the command.
  const auto run = [&](const std::string& arguments) {
    const std::string command = "'" + std::string(CENSUS_BINARY_DIR) + "/censara' " + arguments +
                                " >'" + folder.at("out") + "' 2>'" + folder.at("err") + "'";
    const int status = std::system(command.c_str());
    // system() gives a wait status, not an exit status. A program ended by a signal has no exit
    // status and yields -1, which fails each comparison below.
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   testsupport::readFile(folder.at("out")),
                   testsupport::readFile(folder.at("err"))};
  };
  const Outcome csv = run("--csv --skill 1 '" + wad + "'");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, kHeader + "\n" + csvRow(wad, false, {"E1M1", "1-2", {}}));
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, std::string(census::kCensusUsage));
  EXPECT_EQ(run("--version").out, "censara " CENSUS_VERSION "\n");
  const Outcome bad = run("--csv --skill 9 '" + wad + "'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("usage: censara --csv"), std::string::npos) << bad.err;
  const Outcome missing = run("--json '" + folder.at("none.wad") + "'");
  EXPECT_EQ(missing.status, 1);
  // JSON has no header line, so a run in which no file can be read leaves standard output empty.
  EXPECT_EQ(missing.out, "");
}

}  // namespace
