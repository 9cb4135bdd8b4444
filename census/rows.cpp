#include "census/rows.h"

#include <array>
#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/text/cp437.h"
#include "core/map_heading.h"
#include "core/tally_memo.h"
#include "core/wad.h"

namespace census {

namespace {

class CensusHandlers final : public core::WalkHandlers {
 public:
  CensusHandlers(common::Files& files, int channel, const CensusChoices& choices,
                 const core::MapId& mapId, const CensusMapSink& sink)
      : files_(files), channel_(channel), choices_(choices), mapId_(mapId), sink_(sink) {}

  void things(const core::LumpEntry& lump) override {
    finish();
    current_ = CensusMap{};
    open_ = true;
    memo_.tallyThings(files_, channel_, lump, choices_.skill, choices_.multiplayer,
                      core::CountAt::FlagsByte, current_.tallies);
    const std::string heading = core::mapHeading(core::mapTexts(mapId_), mapId_.mapNumber);
    current_.map = heading.substr(std::min(heading.find_first_not_of(' '), heading.size()));
  }
  void linedefs(const core::LumpEntry& lump) override {
    if (!open_ || current_.lines) return;
    current_.lines = memo_.countLinedefs(files_, channel_, lump, core::CrusherSet::With141);
  }
  void sectors(const core::LumpEntry& lump) override {
    if (!open_ || current_.sectors) return;
    current_.sectors = memo_.countSectors(files_, channel_, lump);
  }
  void reject(const core::LumpEntry& lump) override {
    if (open_ && !current_.rejectBytes) current_.rejectBytes = lump.size;
  }
  // Entries of eight NUL bytes match no test of the dispatch.
  void zeroEntries(std::uint64_t) override {}

  void finish() {
    if (open_) sink_(current_);
    open_ = false;
  }

 private:
  common::Files& files_;
  int channel_;
  const CensusChoices& choices_;
  const core::MapId& mapId_;
  const CensusMapSink& sink_;
  CensusMap current_;  // the map of the last THINGS entry, while open_
  bool open_ = false;
  core::TallyMemo memo_;  // of this WAD
};

constexpr std::array<std::string_view, 3> kSkillTexts{"1-2", "3", "4-5"};
constexpr std::array<std::string_view, 8> kLineColumns{"exits",        "secret_exits", "crushers",
                                                       "teleporters",  "movers",       "secrets",
                                                       "damage_areas", "reject_bytes"};

std::vector<std::string_view> columnNames() {
  std::vector<std::string_view> names{"file", "map", "skill", "multiplayer"};
  for (const core::CountedThing& thing : core::kCountedThings)
    names.push_back(core::censusHeading(thing));
  names.push_back("health");
  names.push_back("armor");
  names.insert(names.end(), kLineColumns.begin(), kLineColumns.end());
  return names;
}

// The eight map-wide numbers in column order; absent lumps are empty.
std::array<std::optional<std::uint64_t>, 8> lineNumbers(const CensusMap& map) {
  std::array<std::optional<std::uint64_t>, 8> numbers;
  if (map.lines) {
    numbers[0] = map.lines->exits;
    numbers[1] = map.lines->secretExits;
    numbers[2] = map.lines->crushers;
    numbers[3] = map.lines->teleporters;
  }
  if (map.sectors) {
    numbers[4] = map.sectors->movers;
    numbers[5] = map.sectors->levelSecrets;
    numbers[6] = map.sectors->damageAreas;
  }
  numbers[7] = map.rejectBytes;
  return numbers;
}

// RFC 4180: a field holding a comma, a quote, CR or LF is quoted, its quotes doubled.
void putCsvText(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

template <class Integer>
void putNumber(std::string& out, Integer value) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// The length of the well-formed UTF-8 sequence at the start of the bytes, or 0.
std::size_t utf8Length(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               const CensusMapSink& sink) {
  core::MapId mapId;
  CensusHandlers handlers(files, channel, choices, mapId, sink);
  core::walkDirectory(files, channel, mapId, handlers);
  handlers.finish();
}

std::string censusText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte < 0x80) {
      text += static_cast<char>(byte);
      ++at;
    } else if (const std::size_t length = utf8Length(bytes.substr(at)); length != 0) {
      text += bytes.substr(at, length);
      at += length;
    } else {
      text += common::cp437Utf8(byte);
      ++at;
    }
  }
  return text;
}

// The column names, the fixed punctuation between the values and the three skill texts are
// written once per writer; each row then only puts its values behind them.
CensusRowWriter::CensusRowWriter(CensusForm form, const CensusChoices& choices)
    : form_(form), choices_(choices) {
  const std::vector<std::string_view> names = columnNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (form_ == CensusForm::Csv) {
      leads_.emplace_back(i == 0 ? "" : ",");
    } else {
      std::string lead(i == 0 ? "{" : ",");
      lead += nlohmann::json(names[i]).dump();
      lead += ':';
      leads_.push_back(std::move(lead));
    }
  }
  rowEnd_ = form_ == CensusForm::Csv ? "\n" : "}\n";
  null_ = form_ == CensusForm::Csv ? "" : "null";
  for (std::size_t group = 0; group < skills_.size(); ++group)
    skills_[group] = textValue(kSkillTexts[group]);
}

std::string CensusRowWriter::textValue(std::string_view text) const {
  std::string value;
  if (form_ == CensusForm::Csv) {
    putCsvText(value, text);
  } else {
    value = nlohmann::json(text).dump();
  }
  return value;
}

std::string CensusRowWriter::header() const {
  if (form_ != CensusForm::Csv) return {};
  std::string line;
  for (std::string_view name : columnNames()) {
    if (!line.empty()) line += ',';
    line += name;
  }
  line += '\n';
  return line;
}

void CensusRowWriter::appendRows(std::string& out, std::string_view file, const CensusMap& map) {
  if (file != file_ || fileValue_.empty()) {
    file_ = file;
    fileValue_ = textValue(file);
  }
  const std::string mapValue = textValue(map.map);
  const std::string_view multiplayer =
      choices_.multiplayer == core::Multiplayer::Include ? "true" : "false";
  const auto lines = lineNumbers(map);
  for (int group = 1; group <= 3; ++group) {
    if (!core::selects(choices_.skill, group)) continue;
    const core::ThingTally& tally = map.tallies[static_cast<std::size_t>(group - 1)];
    auto lead = leads_.begin();
    const auto put = [&](std::string_view value) {
      out += *lead++;
      out += value;
    };
    const auto putCount = [&](auto number) {
      out += *lead++;
      putNumber(out, number);
    };
    put(fileValue_);
    put(mapValue);
    put(skills_[static_cast<std::size_t>(group - 1)]);
    put(multiplayer);
    for (std::uint64_t count : tally.counts) putCount(count);
    putCount(core::healthPoints(tally));
    putCount(core::armorPoints(tally));
    for (const auto& number : lines) {
      if (number) {
        putCount(*number);
      } else {
        put(null_);
      }
    }
    out += rowEnd_;
  }
}

}  // namespace census
