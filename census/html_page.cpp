/*
 * Turns a list of examined files into one self-contained HTML page and hands it to the caller's
 * function in pieces. A Page writes in fixed order the head, the legend, the summary table, the
 * notes and problems, then a section for each file with its maps, and last the sorting script.
 * Everything goes through one PageWriter, which buffers the markup and remembers a failed
 * hand-over. File names, map names and note texts pass through htmlText, while literals and the
 * names of counted things go out as they stand. The comparison of the three skill groups feeds
 * both the summary's marks and the labels in the map tables.
 */
#include "census/html_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "core/counted_things.h"
#include "core/things.h"

namespace census {

namespace {

using core::CountedThing;
using core::Counter;

// The page goes out in pieces of about this size.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Indexed by skill group, so the order must match that of the tallies: 0, 1, 2. The headings are
// sent unescaped and hold a non-ASCII dash, which relies on the page declaring UTF-8.
constexpr std::array<std::string_view, 3> kGroupHeadings{"skills 1\u20132", "skill 3",
                                                         "skills 4\u20135"};
// The order here is the order in which missing weapons are listed, and it breaks ties between
// equal counts in the Weapons cell.
constexpr std::array<Counter, 6> kWeapons{Counter::GAU, Counter::ECB, Counter::DCL,
                                          Counter::HLS, Counter::PXR, Counter::FMC};
constexpr std::array<Counter, 3> kKeys{Counter::YKE, Counter::GKE, Counter::BKE};
constexpr std::array<Counter, 3> kHealthItems{Counter::CRV, Counter::QFL, Counter::MYU};
constexpr std::array<Counter, 2> kArmorItems{Counter::SIL, Counter::ENS};
// The first four must stay in player order: the Starts row reads entries 0 to 3 by index and
// prints index + 1 as the player's number.
constexpr std::array<Counter, 5> kStarts{Counter::Coop1, Counter::Coop2, Counter::Coop3,
                                         Counter::Coop4, Counter::Deathmatch};
// How many monster and ammunition types a cell names beside its number.
constexpr std::size_t kTopTypes = 3;

bool isWeapon(Counter counter) {
  return std::find(kWeapons.begin(), kWeapons.end(), counter) != kWeapons.end();
}

// The pick-ups of the AMMO row that are no weapon.
bool isAmmunition(const CountedThing& thing) {
  // Without the second test a weapon listed in that section would be counted in both the Weapons
  // row and the ammunition row.
  return thing.section == core::Section::Ammo && !isWeapon(thing.counter);
}

// A check of the page: a thing that some group has and another lacks.
enum class Check { Key, Weapon, Start };
// The word appears in the Marks column and the legend, the sentence in the legend alone, which
// adds the full stop. Both are sent unescaped, so they must be valid HTML text.
struct CheckText {
  Check check;
  std::string_view word;
  std::string_view sentence;
};
// The order sets that of the legend's list and of the words in a Marks cell.
constexpr std::array<CheckText, 3> kChecks{{
    {Check::Key, "key", "a skill group lacks a key that another group has"},
    {Check::Weapon, "weapon", "a skill group lacks a weapon that another group has"},
    {Check::Start, "start",
     "a skill group lacks a player start (1 to 4) or the deathmatch starts that another group "
     "has"},
}};

// One counter missing in one group; a thing missing in two groups makes two entries.
struct Lack {
  Check check;
  std::size_t group;  // 0 to 2
  Counter counter;
};

// Compares the groups counter by counter. With counts 1, 0, 0 for a key the result holds two
// entries, for groups 1 and 2; with 0, 0, 0 it holds none, because a thing the map has nowhere is
// no difference between groups. Only presence matters: 3, 1, 1 gives nothing either.
std::vector<Lack> lacksOf(const core::ThingTallies& tallies) {
  std::vector<Lack> lacks;
  const auto look = [&](Check check, std::span<const Counter> counters) {
    for (Counter counter : counters) {
      const bool somewhere = std::any_of(tallies.begin(), tallies.end(),
                                         [&](const core::ThingTally& t) { return t[counter]; });
      // Skipping here is what keeps a thing absent from all groups from being reported three
      // times.
      if (!somewhere) continue;
      for (std::size_t group = 0; group < tallies.size(); ++group)
        if (tallies[group][counter] == 0) lacks.push_back({check, group, counter});
    }
  };
  look(Check::Key, kKeys);
  look(Check::Weapon, kWeapons);
  look(Check::Start, kStarts);
  return lacks;
}

// A count shown in a chart's little label: 12345 as "12k".
std::string shortCount(std::uint64_t value) {
  // Divisions cut off rather than round, so 12999 is "12k". The switch comes at five digits, not
  // four: 9999 stays whole, 10000 is "10k", 9999999 is "9999k" and 10000000 is "10M". This keeps
  // neighbouring labels short enough for the narrow bars.
  if (value < 10000) return std::to_string(value);
  if (value < 10000000) return std::to_string(value / 1000) + "k";
  return std::to_string(value / 1000000) + "M";
}

// Collects the page and hands it on in pieces.
class PageWriter {
 public:
  // Keeps a reference, so the output function must outlive the writer.
  explicit PageWriter(const PageOutput& output) : output_(output) {}

  // Takes finished markup and escapes nothing; bytes that come from a file belong in text(). A
  // piece can exceed the threshold by the length of the last append, since the size is checked
  // afterwards.
  PageWriter& operator<<(std::string_view markup) {
    out_ += markup;
    if (out_.size() >= kPieceBytes) flush();
    return *this;
  }
  // Returns the writer so that markup can follow in the same chain. Numbers need this method
  // because the operator takes only text.
  template <class Integer>
  PageWriter& number(Integer value) {
    return *this << std::to_string(value);
  }
  PageWriter& text(std::string_view bytes) { return *this << htmlText(bytes); }

  // After the first refusal the output function is not called again, but the buffer is still
  // emptied, so later writes cost no growing memory and the result stays false. An empty buffer
  // makes no call. Someone has to call this at the end, or the last part below the piece size is
  // never handed on.
  bool flush() {
    if (ok_ && !out_.empty()) ok_ = output_(out_);
    out_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  const PageOutput& output_;
  std::string out_;
  bool ok_ = true;
};

// The three colour variables serve both the legend's swatches and the chart's bars, which name
// them in their fill, so a colour changed here changes in both. The second column of the summary
// is styled by position and must remain the file name.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light;--hp:#c0392b;--health:#238b45;--armor:#2c64c4}
body{font:15px/1.4 system-ui,"DejaVu Sans",sans-serif;margin:1.5em auto;max-width:76em;
 padding:0 1em;color:#1d1d1d;background:#fafaf8}
h1{font-size:1.6em;margin:0 0 .2em}h2{font-size:1.3em;margin:1.6em 0 .3em;
 border-bottom:2px solid #bbb;overflow-wrap:anywhere}h3{font-size:1.1em;margin:1.2em 0 .3em}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{border:1px solid #ccc;padding:.2em .5em;vertical-align:top}
th{background:#eceae4;text-align:left;font-weight:600}
td.n,th.n{text-align:right}
.groups td{min-width:9em}.groups td>span{font-weight:600}
small{display:block;color:#555;font-size:.8em}
.lack{display:inline-block;margin-top:.15em;padding:0 .3em;border-radius:.2em;
 background:#fde0d6;color:#8a1c00;font-size:.8em;font-weight:600}
.map{border-top:1px solid #ddd;padding-bottom:.4em}
.map-body{display:flex;flex-wrap:wrap;gap:1em 1.5em;align-items:flex-start}
.map-body>table{flex:1 1 34em}
.side{display:flex;flex-direction:column;gap:.6em}
.marker{color:#666;font-weight:normal;font-size:.85em}
.swatch{display:inline-block;width:.9em;height:.9em;vertical-align:-.1em;margin:0 .25em 0 .8em}
.hp{background:var(--hp)}.health{background:var(--health)}.armor{background:var(--armor)}
ul.lines li.problem{color:#8a1c00}
#summary th[data-i]{cursor:pointer}
#summary td:nth-child(2){overflow-wrap:anywhere;max-width:22em}
#summary th[aria-sort=ascending]::after{content:" \25B2"}
#summary th[aria-sort=descending]::after{content:" \25BC"}
)";

// Sorts the summary by the column whose heading is chosen; a second choice reverses it.
constexpr std::string_view kScript = R"(
for (const th of document.querySelectorAll('#summary th[data-i]')) {
  th.tabIndex = 0;
  const sort = () => {
    const body = document.querySelector('#summary tbody'), i = +th.dataset.i;
    const up = th.getAttribute('aria-sort') !== 'ascending';
    for (const other of document.querySelectorAll('#summary th[aria-sort]')) other.removeAttribute('aria-sort');
    th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
    const key = row => row.cells[i].textContent;
    const rows = [...body.rows].sort((a, b) => {
      const x = key(a), y = key(b), c = isNaN(x - y) ? x.localeCompare(y) : x - y;
      return up ? c : -c;
    });
    body.append(...rows);
  };
  th.onclick = sort;
  th.onkeydown = event => { if (event.key === 'Enter') sort(); };
}
)";

// Holds references to the files and to the output function, so it must not outlive the call that
// made it.
class Page {
 public:
  Page(const std::vector<PageWad>& wads, core::Multiplayer multiplayer, const PageOutput& output)
      : wads_(wads), multiplayer_(multiplayer), out_(output) {}

  // Returns true only if the output function accepted every piece.
  bool write() {
    std::size_t maps = 0;
    for (const PageWad& wad : wads_) maps += wad.maps.size();
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>Heretic map census</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
         << "<h1>Heretic map census</h1>\n<p>";
    out_.number(wads_.size()) << (wads_.size() == 1 ? " file, " : " files, ");
    out_.number(maps) << (maps == 1 ? " map. " : " maps. ")
                      << (multiplayer_ == core::Multiplayer::Include
                              ? "Objects placed for multiplayer games only are counted."
                              : "Objects placed for multiplayer games only are not counted.")
                      << "</p>\n";
    writeLegend();
    writeSummary();
    writeLines();
    // A refusal ends the loop at the next file; what the current file still writes is dropped by
    // the writer.
    for (std::size_t w = 0; w < wads_.size() && out_.ok(); ++w) writeWad(w);
    // The script comes after the tables because it looks up the summary's headings as soon as it
    // runs.
    out_ << "<script>" << kScript << "</script>\n</body>\n</html>\n";
    return out_.flush();
  }

 private:
  // Built by appending: g++ 12 in Release warns falsely (-Wrestrict) about a literal put in
  // front of a temporary string.
  static std::string wadId(std::size_t w) {
    // Numbers start at 1, so the first file is "w1". The links and the sections they lead to both
    // take their ids from here, which keeps them matched.
    std::string id = "w";
    id += std::to_string(w + 1);
    return id;
  }
  // The second map of the first file is "w1m2". The letter between the numbers keeps file 1, map
  // 11 ("w1m11") apart from file 11, map 1 ("w11m1").
  static std::string mapId(std::size_t w, std::size_t m) {
    std::string id = wadId(w);
    id += 'm';
    id += std::to_string(m + 1);
    return id;
  }

  // The point values in this text are typed in, not taken from the functions that add up health
  // and armor, so a change to one needs the same change to the other.
  void writeLegend() {
    out_ << "<p>Charts: <span class=\"swatch hp\"></span>monster hit points (the spawn health "
            "of every monster added up)<span class=\"swatch health\"></span>health (Crystal "
            "Vial 10, Quartz Flask 25, Mystic Urn 99)<span class=\"swatch armor\"></span>armor "
            "(Silver Shield 100, Enchanted Shield 200), for each skill group.</p>\n"
         << "<p>Checks, named in the Marks column and shown as &ldquo;lacks &hellip;&rdquo; in "
            "a map's table:</p>\n<ul>\n";
    for (const CheckText& check : kChecks)
      out_ << "<li><b>" << check.word << "</b>: " << check.sentence << ".</li>\n";
    out_ << "</ul>\n";
  }

  // Each data-i is the index of the cell that the script reads in a body row: 0 number, 1 file, 2
  // map, 3 to 5 hit points, 6 to 8 health, 9 marks. The two header rows cannot supply it by
  // position because of their spanning cells, so a column added or moved needs these numbers
  // adjusted.
  void writeSummary() {
    out_ << "<h2 id=\"maps\">Maps</h2>\n<table id=\"summary\">\n<thead>\n<tr>"
         << "<th rowspan=\"2\" data-i=\"0\" class=\"n\">#</th>"
         << "<th rowspan=\"2\" data-i=\"1\">File</th><th rowspan=\"2\" data-i=\"2\">Map</th>"
         << "<th colspan=\"3\">Monster hit points</th><th colspan=\"3\">Health</th>"
         << "<th rowspan=\"2\" data-i=\"9\">Marks</th></tr>\n<tr>";
    for (int block = 0; block < 2; ++block)
      for (std::size_t g = 0; g < 3; ++g) {
        out_ << "<th class=\"n\" data-i=\"";
        // Block 0 gives 3, 4, 5 and block 1 gives 6, 7, 8.
        out_.number(3 + block * 3 + g) << "\">" << kGroupHeadings[g] << "</th>";
      }
    out_ << "</tr>\n</thead>\n<tbody>\n";
    // Runs on across files, so sorting by the first column brings back the original order.
    std::size_t row = 0;
    for (std::size_t w = 0; w < wads_.size(); ++w) {
      const PageWad& wad = wads_[w];
      for (std::size_t m = 0; m < wad.maps.size(); ++m) {
        const CensusMap& map = wad.maps[m];
        out_ << "<tr><td class=\"n\">";
        out_.number(++row) << "</td><td>";
        out_.text(wad.file) << "</td><td><a href=\"#" << mapId(w, m) << "\">";
        writeMapName(map);
        out_ << "</a></td>";
        for (const core::ThingTally& tally : map.tallies) {
          out_ << "<td class=\"n\">";
          // Written as bare digits, without separators or a unit, so that the script compares the
          // cells as numbers and not as text.
          out_.number(core::monsterHitPoints(tally)) << "</td>";
        }
        for (const core::ThingTally& tally : map.tallies) {
          out_ << "<td class=\"n\">";
          out_.number(core::healthPoints(tally)) << "</td>";
        }
        out_ << "<td>" << checkWords(lacksOf(map.tallies)) << "</td></tr>\n";
      }
    }
    out_ << "</tbody>\n</table>\n";
  }

  // Names each check once, however many things or groups it concerns: two missing keys and a
  // missing start give "key, start". No lacks give an empty cell.
  static std::string checkWords(const std::vector<Lack>& lacks) {
    std::string words;
    for (const CheckText& check : kChecks) {
      if (std::none_of(lacks.begin(), lacks.end(),
                       [&](const Lack& lack) { return lack.check == check.check; }))
        continue;
      if (!words.empty()) words += ", ";
      words += check.word;
    }
    return words;
  }

  // The report's heading, then the map's own marker where it is another name (a MYLEVEL
  // after MAP03 keeps the heading MAP03).
  void writeMapName(const CensusMap& map) {
    // With neither name a placeholder keeps the summary's link visible and clickable. With only a
    // marker, the marker stands alone without a leading space.
    if (map.map.empty() && map.marker.empty()) {
      out_ << "(no map name)";
      return;
    }
    out_.text(map.map);
    if (map.marker.empty() || map.marker == map.map) return;
    out_ << (map.map.empty() ? "" : " ") << "<span class=\"marker\" title=\"marker\">";
    out_.text(map.marker) << "</span>";
  }

  // The heading and the list are opened at the first line found, so a census without notes or
  // problems gets neither. The same lines appear again in their file's own section.
  void writeLines() {
    bool any = false;
    for (std::size_t w = 0; w < wads_.size(); ++w) {
      for (const PageLine& line : wads_[w].lines) {
        if (!any) out_ << "<h2 id=\"lines\">Notes and problems</h2>\n<ul class=\"lines\">\n";
        any = true;
        writeLine(w, line);
      }
    }
    if (any) out_ << "</ul>\n";
  }

  // Must be called inside an open list. The link leads to the file's section, which is written
  // even for a file that was not examined.
  void writeLine(std::size_t w, const PageLine& line) {
    const bool problem = line.kind == PageLine::Kind::Problem;
    out_ << (problem ? "<li class=\"problem\">" : "<li class=\"note\">") << "<a href=\"#"
         << wadId(w) << "\">";
    out_.text(wads_[w].file) << "</a>: " << (problem ? "problem: " : "note: ");
    out_.text(line.text) << "</li>\n";
  }

  void writeWad(std::size_t w) {
    const PageWad& wad = wads_[w];
    out_ << "<section class=\"wad\" id=\"" << wadId(w) << "\">\n<h2>";
    out_.text(wad.file) << "</h2>\n<p>";
    // Tests whether a size is present, not whether it is above zero: an examined file of 0 bytes
    // still reports its size.
    if (wad.bytes) {
      out_.number(*wad.bytes) << " bytes, ";
      out_.number(wad.maps.size()) << (wad.maps.size() == 1 ? " map." : " maps.");
    } else {
      out_ << "Not examined.";
    }
    out_ << "</p>\n";
    if (!wad.lines.empty()) {
      out_ << "<ul class=\"lines\">\n";
      for (const PageLine& line : wad.lines) writeLine(w, line);
      out_ << "</ul>\n";
    }
    for (std::size_t m = 0; m < wad.maps.size(); ++m) writeMap(w, m);
    out_ << "</section>\n";
  }

  void writeMap(std::size_t w, std::size_t m) {
    const CensusMap& map = wads_[w].maps[m];
    out_ << "<section class=\"map\" id=\"" << mapId(w, m) << "\">\n<h3>";
    writeMapName(map);
    out_ << "</h3>\n<div class=\"map-body\">\n";
    writeGroups(map.tallies);
    out_ << "<div class=\"side\">\n";
    writeMapWide(map);
    writeChart(map.tallies);
    out_ << "</div>\n</div>\n</section>\n";
  }

  // The number of a cell, then the things it is made of, the most frequent first.
  void writeCountCell(std::uint64_t count, const core::ThingTally& tally,
                      std::span<const CountedThing* const> things, std::size_t most) {
    // The cell is left open on purpose: the caller may add labels, and the row helper in
    // writeGroups writes the closing tag.
    out_ << "<td><span>";
    out_.number(count) << "</span>";
    std::vector<const CountedThing*> present;
    for (const CountedThing* thing : things)
      if (tally[thing->counter] != 0) present.push_back(thing);
    // The stable sort keeps equal counts in the order of the given list, so the page is the same
    // on each run. Counts 5, 9, 5 come out as second, first, third.
    std::stable_sort(present.begin(), present.end(), [&](const auto* a, const auto* b) {
      return tally[a->counter] > tally[b->counter];
    });
    if (!present.empty()) {
      out_ << "<small>";
      for (std::size_t i = 0; i < present.size() && i < most; ++i) {
        out_ << (i == 0 ? "" : ", ") << present[i]->name << "&nbsp;";
        out_.number(tally[present[i]->counter]);
      }
      // Shown only if something was left out: with a limit of three, four types present give three
      // names and the dots, three types give no dots.
      if (present.size() > most) out_ << ", &hellip;";
      out_ << "</small>";
    }
  }

  // Must be called while the cell is open. Each label starts with a line break, so it stands below
  // what the cell already holds.
  void writeLacks(const std::vector<Lack>& lacks, Check check, std::size_t group) {
    for (const Lack& lack : lacks) {
      if (lack.check != check || lack.group != group) continue;
      out_ << "<br><b class=\"lack\">lacks " << core::countedThing(lack.counter).name << "</b>";
    }
  }

  // The pointers refer to the entries of the shared table, hence the loop by reference; a copy
  // would leave them dangling.
  static std::vector<const CountedThing*> thingsWhere(bool (*keep)(const CountedThing&)) {
    std::vector<const CountedThing*> things;
    for (const CountedThing& thing : core::kCountedThings)
      if (keep(thing)) things.push_back(&thing);
    return things;
  }
  static std::vector<const CountedThing*> thingsOf(std::span<const Counter> counters) {
    std::vector<const CountedThing*> things;
    for (Counter counter : counters) things.push_back(&core::countedThing(counter));
    return things;
  }

  void writeGroups(const core::ThingTallies& tallies) {
    // These lists do not depend on the map, so they are built on the first call and kept for later
    // maps. Being static, they can also be used in the row lambdas without capture.
    static const auto kMonsters = thingsWhere(
        [](const CountedThing& thing) { return thing.section == core::Section::Monsters; });
    static const auto kAmmunition = thingsWhere(isAmmunition);
    static const auto kWeaponThings = thingsOf(kWeapons);
    static const auto kHealthThings = thingsOf(kHealthItems);
    static const auto kArmorThings = thingsOf(kArmorItems);
    // Computed once for the map; the Weapons, Keys and Starts rows each pick out their own check
    // and group.
    const std::vector<Lack> lacks = lacksOf(tallies);

    out_ << "<table class=\"groups\">\n<thead><tr><th></th>";
    for (std::string_view heading : kGroupHeadings) out_ << "<th>" << heading << "</th>";
    out_ << "</tr></thead>\n<tbody>\n";
    // Each cell function must open its own table cell and leave it open; the closing tag is added
    // here after it returns.
    const auto row = [&](std::string_view heading, auto&& cell) {
      out_ << "<tr><th>" << heading << "</th>";
      for (std::size_t g = 0; g < tallies.size(); ++g) {
        cell(tallies[g], g);
        out_ << "</td>";
      }
      out_ << "</tr>\n";
    };
    row("Monsters", [&](const core::ThingTally& t, std::size_t) {
      writeCountCell(core::monsterCount(t), t, kMonsters, kTopTypes);
    });
    row("Monster hit points", [&](const core::ThingTally& t, std::size_t) {
      out_ << "<td><span>";
      out_.number(core::monsterHitPoints(t)) << "</span>";
    });
    row("Health", [&](const core::ThingTally& t, std::size_t) {
      // The large number is points while the small ones count items: by the legend's values, two
      // vials and one flask show 45 above the counts 2 and 1. Passing the list's full size as the
      // limit means no item is cut off.
      writeCountCell(core::healthPoints(t), t, kHealthThings, kHealthThings.size());
    });
    row("Armor", [&](const core::ThingTally& t, std::size_t) {
      writeCountCell(core::armorPoints(t), t, kArmorThings, kArmorThings.size());
    });
    row("Weapons", [&](const core::ThingTally& t, std::size_t g) {
      std::uint64_t count = 0;
      for (Counter counter : kWeapons) count += t[counter];
      writeCountCell(count, t, kWeaponThings, kWeaponThings.size());
      writeLacks(lacks, Check::Weapon, g);
    });
    row("Ammunition pick-ups", [&](const core::ThingTally& t, std::size_t) {
      std::uint64_t count = 0;
      for (const CountedThing* thing : kAmmunition) count += t[thing->counter];
      writeCountCell(count, t, kAmmunition, kTopTypes);
    });
    row("Keys", [&](const core::ThingTally& t, std::size_t g) {
      out_ << "<td>";
      // Doubles as a flag: it is still empty after the loop only if no key was present, and then
      // the cell says "none".
      std::string_view separator;
      for (Counter counter : kKeys) {
        if (t[counter] == 0) continue;
        out_ << separator << core::countedThing(counter).name;
        separator = ", ";
      }
      if (separator.empty()) out_ << "none";
      writeLacks(lacks, Check::Key, g);
    });
    row("Starts", [&](const core::ThingTally& t, std::size_t g) {
      out_ << "<td>";
      // Shows which player starts exist, not how many of each: starts for 1, 2 and 4 give "players
      // 1 2 4". Deathmatch starts, in contrast, are shown by number, and "none" appears only if
      // both kinds are absent.
      std::string players;
      for (std::size_t player = 0; player < 4; ++player) {
        if (t[kStarts[player]] == 0) continue;
        players += players.empty() ? "players " : " ";
        players += std::to_string(player + 1);
      }
      out_ << players;
      if (t[Counter::Deathmatch] != 0) {
        out_ << (players.empty() ? "" : "<br>");
        out_.number(t[Counter::Deathmatch]) << " deathmatch";
      } else if (players.empty()) {
        out_ << "none";
      }
      writeLacks(lacks, Check::Start, g);
    });
    out_ << "</tbody>\n</table>\n";
  }

  void writeMapWide(const CensusMap& map) {
    struct Number {
      std::string_view heading;
      std::optional<std::uint64_t> value;
    };
    // Takes a pointer to a member, so one helper serves all line counts. It gives no value when
    // the map has no line tally, which the table shows as a dash, distinct from a counted 0.
    const auto lineValue = [&](auto member) -> std::optional<std::uint64_t> {
      if (!map.lines) return std::nullopt;
      return (*map.lines).*member;
    };
    const auto sectorValue = [&](auto member) -> std::optional<std::uint64_t> {
      if (!map.sectors) return std::nullopt;
      return (*map.sectors).*member;
    };
    const std::array<Number, 8> numbers{{
        {"Exits", lineValue(&core::LineTally::exits)},
        {"Secret exits", lineValue(&core::LineTally::secretExits)},
        {"Crushers", lineValue(&core::LineTally::crushers)},
        {"Teleporters", lineValue(&core::LineTally::teleporters)},
        {"Movers", sectorValue(&core::SectorTally::movers)},
        {"Secrets", sectorValue(&core::SectorTally::levelSecrets)},
        {"Damage areas", sectorValue(&core::SectorTally::damageAreas)},
        {"Reject bytes", map.rejectBytes},
    }};
    out_ << "<table class=\"wide\">\n<thead><tr><th colspan=\"2\">Whole map</th></tr></thead>\n"
         << "<tbody>\n";
    for (const Number& number : numbers) {
      out_ << "<tr><th>" << number.heading << "</th><td class=\"n\">";
      if (number.value) {
        out_.number(*number.value);
      } else {
        out_ << "&ndash;";
      }
      out_ << "</td></tr>\n";
    }
    out_ << "</tbody>\n</table>\n";
  }

  // Three bars for each group, on one scale for the map.
  void writeChart(const core::ThingTallies& tallies) {
    // The sizes depend on one another and on the fixed 330 by 140 drawing below. Three bars take 2
    // * 32 + 28 = 92 of a group's 110 units, and the last bar ends at 10 + 220 + 92 = 322. The
    // tallest bar is 118 - 16 = 102 high, with the space above it left for its label. The drawn
    // base line at 118.5 has to move with kBase.
    constexpr int kBarWidth = 28;
    constexpr int kBarStep = 32;
    constexpr int kGroupStep = 110;
    constexpr int kTop = 16;
    constexpr int kBase = 118;
    struct Bar {
      std::string_view what;
      std::string_view colour;
    };
    constexpr std::array<Bar, 3> kBars{{{"monster hit points", "var(--hp)"},
                                        {"health", "var(--health)"},
                                        {"armor", "var(--armor)"}}};
    std::array<std::array<std::uint64_t, 3>, 3> values{};
    std::uint64_t most = 0;
    for (std::size_t g = 0; g < 3; ++g) {
      // Negative points are raised to 0 before the cast; as an unsigned number they would become
      // enormous, set the scale and flatten all the other bars.
      values[g] = {
          core::monsterHitPoints(tallies[g]),
          static_cast<std::uint64_t>(std::max<std::int64_t>(0, core::healthPoints(tallies[g]))),
          static_cast<std::uint64_t>(std::max<std::int64_t>(0, core::armorPoints(tallies[g])))};
      for (std::uint64_t value : values[g]) most = std::max(most, value);
    }
    out_ << "<svg width=\"330\" height=\"140\" "
            "viewBox=\"0 0 330 140\" role=\"img\" font-size=\"10\" text-anchor=\"middle\">"
            "<title>Monster hit points, health and armor for each skill group</title>\n"
            "<line x1=\"4\" y1=\"118.5\" x2=\"326\" y2=\"118.5\" stroke=\"#888\"/>\n";
    for (std::size_t g = 0; g < 3; ++g) {
      const int left = 10 + static_cast<int>(g) * kGroupStep;
      for (std::size_t b = 0; b < kBars.size(); ++b) {
        const std::uint64_t value = values[g][b];
        // The map's largest value fills the full height: with a maximum of 2000, a value of 500
        // gives 500 * 102 / 2000 = 25.5. A map with only zeros would otherwise divide by zero.
        const double height =
            most == 0 ? 0.0
                      : static_cast<double>(value) * (kBase - kTop) / static_cast<double>(most);
        const int x = left + static_cast<int>(b) * kBarStep;
        // Adding 0.5 rounds to the nearest unit, so 25.5 becomes 26 and the top lies at 92. The
        // rectangle's height is then taken from this top, so that the bar ends exactly on the
        // base. A very small value may round to no bar at all, but its label is still written.
        const int top = kBase - static_cast<int>(height + 0.5);
        out_ << "<rect x=\"";
        out_.number(x) << "\" y=\"";
        out_.number(top) << "\" width=\"";
        out_.number(kBarWidth) << "\" height=\"";
        out_.number(kBase - top) << "\" fill=\"" << kBars[b].colour << "\"><title>"
                                 << kGroupHeadings[g] << ": " << kBars[b].what << " ";
        // The tooltip carries the exact value, since the label above the bar may be shortened.
        out_.number(value) << "</title></rect><text x=\"";
        out_.number(x + kBarWidth / 2) << "\" y=\"";
        out_.number(top - 3) << "\">" << shortCount(value) << "</text>\n";
      }
      out_ << "<text x=\"";
      // The centre of the middle bar, which is also the centre of the group: 10 + 32 + 14 = 56 for
      // the first.
      out_.number(left + kBarStep + kBarWidth / 2)
          << "\" y=\"134\" font-size=\"12\">" << kGroupHeadings[g] << "</text>\n";
    }
    out_ << "</svg>\n";
  }

  const std::vector<PageWad>& wads_;
  core::Multiplayer multiplayer_;
  PageWriter out_;
};

}  // namespace

std::string htmlText(std::string_view bytes) {
  // Comes first because the loop below depends on well-formed UTF-8 to find where each character
  // starts.
  const std::string text = censusText(bytes);
  std::string html;
  html.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // censusText gives well-formed UTF-8, so the lead byte tells the length.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. The bytes E2 80 93 give 2, then 0x80, then 0x2013.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
      code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    // Tabs and line ends count as controls too, so a name holding them stays on one line.
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    // The mask catches the last two code points of every plane, such as 0xFFFE, 0xFFFF and
    // 0x1FFFE.
    const bool nonCharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    if (control || nonCharacter) {
      // One question mark replaces the whole character, however many bytes it took.
      html += '?';
    } else if (code == '&') {
      html += "&amp;";
    } else if (code == '<') {
      html += "&lt;";
    } else if (code == '>') {
      html += "&gt;";
    } else if (code == '"') {
      // Both kinds of quotes are escaped, so the result also fits inside a quoted attribute value.
      html += "&quot;";
    } else if (code == '\'') {
      html += "&#39;";
    } else {
      html.append(text, at, length);
    }
    at += length;
  }
  return html;
}

bool writeHtmlPage(const std::vector<PageWad>& wads, core::Multiplayer multiplayer,
                   const PageOutput& output) {
  // The temporary Page lives until write() has returned, so the references it holds stay valid
  // throughout. False means that the output function refused a piece and that the page is
  // incomplete.
  return Page(wads, multiplayer, output).write();
}

}  // namespace census
