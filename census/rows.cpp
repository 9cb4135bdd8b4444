/*
 * Counts the maps of a WAD and formats them as rows. A walk over the directory calls the handlers
 * entry by entry; they fill one map record at a time and hand it to the sink when the next THINGS
 * entry or the end closes it. A caller passes such a record to the row writer, which appends one
 * row for each chosen skill group. Names from the WAD are made valid UTF-8 on the way to rows and
 * messages. The closing call after the walk is needed: without it the last map and the damage
 * report would be lost.
 */
#include "census/rows.h"

#include <array>
#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

#include "census/columns.h"
#include "common/text/cp437.h"
#include "core/map_heading.h"
#include "core/tally_memo.h"
#include "core/wad.h"

namespace census {

namespace {

// A name's bytes up to its first NUL.
std::string entryName(const core::LumpEntry& entry) {
  // A name that fills its field has no NUL: find then gives npos, and substr keeps the whole name.
  const std::string_view name = entry.nameText();
  return std::string(name.substr(0, name.find('\0')));
}

// SECTORS can be the answer for everything else because checkReach, the one caller, is given only
// lumps of these three kinds.
std::string_view lumpKind(const core::LumpEntry& entry) {
  const std::string_view name = entry.nameText();
  if (name.starts_with("THINGS")) return "THINGS";
  return name.starts_with("LINEDEFS") ? "LINEDEFS" : "SECTORS";
}

// Holds the state of one walk over one WAD. The files, choices, map ID and sink are references and
// must outlive it. The map ID is the object given to walkDirectory too, so a heading is made from
// its value at the moment of the call.
class CensusHandlers final : public core::WalkHandlers {
 public:
  CensusHandlers(common::Files& files, int channel, const CensusChoices& choices,
                 const core::MapId& mapId, CensusWadSink& sink)
      : files_(files),
        channel_(channel),
        length_(files.fileLength(channel)),
        choices_(choices),
        mapId_(mapId),
        sink_(sink) {}

  void beforeDispatch(const core::LumpEntry& entry) override {
    // Whole names only: BEHAVIOR fills all eight bytes, TEXTMAP seven.
    const std::string_view name = entry.nameText();
    // A BEHAVIOR entry before the first THINGS entry has no open map to mark and is ignored.
    if (name == "BEHAVIOR" && open_) hexen_ = true;
    // The length is given because a view made from the literal alone would end at the NUL, hold
    // seven characters and never equal an eight-byte name.
    if (name == std::string_view("TEXTMAP\0", 8)) {
      anyMap_ = true;
      sink_.note(mapName(entryName(previous_)) + " is a map in UDMF format: not counted");
    }
  }
  // The name is stored only after dispatch, so that while an entry is handled previous_ still
  // names the one before it, which is the map's marker. Only the name is kept up to date.
  void afterDispatch(const core::LumpEntry& entry) override {
    previous_.name = entry.name;
    first_ = false;
  }

  void things(const core::LumpEntry& lump) override {
    // The map before must be handed on before current_ is overwritten. This also clears open_, so
    // when the sink has stopped, the return below leaves no map open and the later lumps are
    // skipped uncounted.
    finish();
    anyMap_ = true;
    if (sink_.stopped()) return;
    current_ = CensusMap{};
    open_ = true;
    hexen_ = false;
    // With THINGS as the very first entry there is no name before it: the marker stays empty, and
    // messages use the heading instead.
    if (!first_) current_.marker = entryName(previous_);
    const std::string heading = core::mapHeading(core::mapTexts(mapId_), mapId_.mapNumber);
    // For a heading that is blank or empty the search gives npos; the limit to size() makes substr
    // return an empty text instead of throwing.
    current_.map = heading.substr(std::min(heading.find_first_not_of(' '), heading.size()));
    // Comes after the marker is set, since the damage text names the map by it.
    checkReach(lump);
    memo_.tallyThings(files_, channel_, lump, choices_.skill, choices_.multiplayer,
                      core::CountAt::FlagsByte, current_.tallies);
  }
  void linedefs(const core::LumpEntry& lump) override {
    // The optional also records that a LINEDEFS entry was met: a lump with zero records still
    // fills it, and a second one is ignored.
    if (!open_ || current_.lines) return;
    checkReach(lump);
    current_.lines = memo_.countLinedefs(files_, channel_, lump, core::CrusherSet::With141);
  }
  void sectors(const core::LumpEntry& lump) override {
    if (!open_ || current_.sectors) return;
    checkReach(lump);
    current_.sectors = memo_.countSectors(files_, channel_, lump);
  }
  void reject(const core::LumpEntry& lump) override {
    // The size is taken from the directory entry alone; the lump is neither read nor checked
    // against the file's length.
    if (open_ && !current_.rejectBytes) current_.rejectBytes = lump.size;
  }
  // Entries of eight NUL bytes match no test of the dispatch.
  void zeroEntries(std::uint64_t) override {}

  void directoryPastEnd(const core::WadHeader& header, std::uint64_t length) override {
    if (header.directoryOffset >= length) {
      sink_.problem("damaged: the directory at offset " + std::to_string(header.directoryOffset) +
                    " lies past the end of the file (" + std::to_string(length) + " bytes)");
    } else {
      // The branch above keeps this unsigned subtraction from wrapping. The division drops a
      // partial entry: a directory at offset 840 in a file of 1000 bytes has room for 160 / 16 =
      // 10 entries.
      const std::uint64_t room = (length - header.directoryOffset) / kEntryBytes;
      sink_.problem("damaged: the directory declares " + std::to_string(header.lumpCount) +
                    " entries, the file holds " + std::to_string(room));
    }
  }

  // Closes the last map, then tells what the WAD as a whole gave.
  void end() {
    // The last map has no THINGS entry after it to close it, so it is closed here, ahead of the
    // notes and problems about the whole WAD.
    finish();
    if (!anyMap_) sink_.note("no map");
    if (damagedLumps_ > 0) {
      std::string text = "damaged: " + firstDamage_;
      // The first damaged lump is described in full and the others only counted: three in all give
      // "and 2 more counted lumps do too".
      if (damagedLumps_ > 1)
        text += ", and " + std::to_string(damagedLumps_ - 1) + " more counted lumps do too";
      sink_.problem(text);
    }
  }

 private:
  static constexpr std::uint64_t kEntryBytes = 16;

  // Does nothing without an open map, so it may be called at any time. The format is decided only
  // here because BEHAVIOR comes after the lumps have been counted; a Hexen map's counts are then
  // dropped.
  void finish() {
    if (!open_) return;
    open_ = false;
    if (hexen_) {
      sink_.note(mapName(current_.marker) + " is a map in Hexen format: not counted");
    } else {
      sink_.map(current_);
    }
  }

  // A map as notes and problems name it: its marker, else its heading.
  std::string mapName(const std::string& marker) const {
    if (!marker.empty()) return shownText(marker);
    const std::string heading = core::mapHeading(core::mapTexts(mapId_), mapId_.mapNumber);
    const std::size_t first = heading.find_first_not_of(' ');
    return first == std::string::npos ? "a map without a marker" : heading.substr(first);
  }

  // Bytes past the end of the file read as zeros: the counts hold, but say nothing of what
  // is missing.
  void checkReach(const core::LumpEntry& lump) {
    // A lump that ends exactly at the end of the file is whole: offset 900 and size 100 fit a
    // length of 1000.
    if (lump.offset + lump.size <= length_) return;
    // The old value is tested, so the first damaged lump goes on to write the text and later ones
    // only raise the count.
    if (damagedLumps_++ > 0) return;
    firstDamage_ = "the " + std::string(lumpKind(lump)) + " lump of " + mapName(current_.marker) +
                   " (" + std::to_string(lump.size) + " bytes at offset " +
                   std::to_string(lump.offset) + ") reaches past the end of the file (" +
                   std::to_string(length_) + " bytes)";
  }

  common::Files& files_;
  int channel_;
  std::uint64_t length_;
  const CensusChoices& choices_;
  const core::MapId& mapId_;
  CensusWadSink& sink_;
  CensusMap current_;  // the map of the last THINGS entry, while open_
  bool open_ = false;
  bool hexen_ = false;        // a BEHAVIOR entry came after the open map's THINGS entry
  bool anyMap_ = false;       // a THINGS or TEXTMAP entry was met
  bool first_ = true;         // no entry was handled before this one
  core::LumpEntry previous_;  // its name: that of the entry before the one being dispatched
  std::uint64_t damagedLumps_ = 0;
  std::string firstDamage_;
  // Counts are found again by offset and size, which name the same bytes only within one file, so
  // a memo must not be shared between WADs.
  core::TallyMemo memo_;  // of this WAD
};

// The maps of a WAD to a function, its notes and problems nowhere.
class MapsOnly final : public CensusWadSink {
 public:
  // Keeps a reference to the function, not a copy, so the function must outlive this object.
  explicit MapsOnly(const CensusMapSink& sink) : sink_(sink) {}
  void map(const CensusMap& map) override { sink_(map); }

 private:
  const CensusMapSink& sink_;
};

// The skill levels of the three groups, lowest and highest.
constexpr std::array<std::array<int, 2>, 3> kSkillLevels{{{1, 2}, {3, 3}, {4, 5}}};

template <class Integer>
void putNumber(std::string& out, Integer value) {
  // The longest 64-bit values take 20 characters, sign included, so 24 are enough and the error
  // code of to_chars is not looked at.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// The length of the well-formed UTF-8 sequence at the start of the bytes, or 0.
std::size_t utf8Length(std::string_view bytes) {
  // The bytes must not be empty: the lead byte is read before any size is checked.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // These limits apply to the second byte only, and some leads narrow them; later bytes may be
  // anything from 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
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
  // Must come before byte(1) is read; a sequence cut off by the end of the text counts as
  // malformed.
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               CensusWadSink& sink) {
  // Declared before the handlers, which keep a reference to it.
  core::MapId mapId;
  CensusHandlers handlers(files, channel, choices, mapId, sink);
  core::walkDirectory(files, channel, mapId, handlers);
  handlers.end();
}

void censusWad(common::Files& files, int channel, const CensusChoices& choices,
               const CensusMapSink& sink) {
  MapsOnly maps(sink);
  censusWad(files, channel, choices, maps);
}

std::string censusText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  // Every turn takes at least one byte. The bytes C3 A9 are a valid pair and stay as they are; a
  // lone 82 is no lead byte and becomes the code page 437 letter é, after which reading goes on at
  // the next byte.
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

std::string shownText(std::string_view bytes) {
  std::string text = censusText(bytes);
  // Going byte by byte cannot split a character: all bytes of a longer UTF-8 sequence are 0x80 or
  // above, so none of them matches.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// RFC 4180: a field holding a comma, a quote, CR or LF is quoted, its quotes doubled.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  // The text a"b,c becomes "a""b,c".
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

// The column names and the fixed punctuation between the values are written once per
// writer; each row then only puts its values behind them.
CensusRowWriter::CensusRowWriter(CensusForm form, const CensusChoices& choices)
    : form_(form), choices_(choices) {
  // leads_ gets one entry per column in the order of censusColumns(), which appendRows relies on
  // when it steps through both together.
  const std::vector<CensusColumn>& columns = censusColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (form_ == CensusForm::Csv) {
      leads_.emplace_back(i == 0 ? "" : ",");
    } else {
      std::string lead(i == 0 ? "{" : ",");
      lead += nlohmann::json(columns[i].name).dump();
      lead += ':';
      leads_.push_back(std::move(lead));
    }
  }
  rowEnd_ = form_ == CensusForm::Csv ? "\n" : "}\n";
  // A missing lump is thus an empty CSV field or a JSON null, distinct from a count of 0.
  null_ = form_ == CensusForm::Csv ? "" : "null";
  multiplayer_ = choices_.multiplayer == core::Multiplayer::Include ? "true" : "false";
}

std::string CensusRowWriter::nameValue(std::string_view text) const {
  if (form_ == CensusForm::Csv) return csvField(shownText(text));
  // dump() throws on invalid UTF-8, so the bytes must go through censusText first. It escapes
  // control characters itself, so they need not become question marks here.
  return nlohmann::json(censusText(text)).dump();
}

std::string CensusRowWriter::header() const {
  if (form_ != CensusForm::Csv) return {};
  std::string line;
  for (const CensusColumn& column : censusColumns()) {
    if (!line.empty()) line += ',';
    line += column.name;
  }
  line += '\n';
  return line;
}

std::size_t CensusRowWriter::appendRows(std::string& out, std::string_view file,
                                        const CensusMap& map) {
  // The value is kept between calls because the maps of one file usually come one after another.
  // The second test covers an empty name on the first call, which equals the initial file_ though
  // no value has been made yet.
  if (file != file_ || fileValue_.empty()) {
    file_ = file;
    fileValue_ = nameValue(file);
  }
  const std::string markerValue = nameValue(map.marker);
  const std::string mapValue = nameValue(map.map);
  std::size_t rows = 0;
  for (std::size_t group = 0; group < 3; ++group) {
    // Groups are numbered from 1 for selects but from 0 in the tallies.
    if (!core::selects(choices_.skill, static_cast<int>(group + 1))) continue;
    const core::ThingTally& tally = map.tallies[group];
    // Starts again for every row. Each put helper moves it on by one, so every case of the switch
    // must write exactly one value: none would shift the later columns, and two would run past the
    // end of leads_.
    auto lead = leads_.begin();
    const auto put = [&](std::string_view value) {
      out += *lead++;
      out += value;
    };
    const auto putCount = [&](auto number) {
      out += *lead++;
      putNumber(out, number);
    };
    // Taking the field as a member pointer lets one helper serve both line and sector tallies.
    const auto putPresent = [&](const auto& lump, auto field) {
      if (lump) {
        putCount((*lump).*field);
      } else {
        put(null_);
      }
    };
    for (const CensusColumn& column : censusColumns()) {
      switch (column.kind) {
        using enum ColumnKind;
        case File:
          put(fileValue_);
          break;
        case Marker:
          put(markerValue);
          break;
        case Map:
          put(mapValue);
          break;
        case SkillLow:
          putCount(kSkillLevels[group][0]);
          break;
        case SkillHigh:
          putCount(kSkillLevels[group][1]);
          break;
        case Multiplayer:
          put(multiplayer_);
          break;
        case Thing:
          // column.thing is followed for this kind alone, so a Thing column must have it set.
          putCount(tally[column.thing->counter]);
          break;
        case Monsters:
          putCount(core::monsterCount(tally));
          break;
        case MonsterHitPoints:
          putCount(core::monsterHitPoints(tally));
          break;
        case Health:
          putCount(core::healthPoints(tally));
          break;
        case Armor:
          putCount(core::armorPoints(tally));
          break;
        case Things:
          putCount(tally.records);
          break;
        case Linedefs:
          putPresent(map.lines, &core::LineTally::records);
          break;
        case Sectors:
          putPresent(map.sectors, &core::SectorTally::records);
          break;
        case Exits:
          putPresent(map.lines, &core::LineTally::exits);
          break;
        case SecretExits:
          putPresent(map.lines, &core::LineTally::secretExits);
          break;
        case Crushers:
          putPresent(map.lines, &core::LineTally::crushers);
          break;
        case Teleporters:
          putPresent(map.lines, &core::LineTally::teleporters);
          break;
        case Movers:
          putPresent(map.sectors, &core::SectorTally::movers);
          break;
        case Secrets:
          putPresent(map.sectors, &core::SectorTally::levelSecrets);
          break;
        case DamageAreas:
          putPresent(map.sectors, &core::SectorTally::damageAreas);
          break;
        case RejectBytes:
          // Written out by hand because rejectBytes is a plain number, with no member for
          // putPresent to pick.
          if (map.rejectBytes) {
            putCount(*map.rejectBytes);
          } else {
            put(null_);
          }
          break;
      }
    }
    out += rowEnd_;
    ++rows;
  }
  return rows;
}

}  // namespace census
