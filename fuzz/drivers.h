#pragma once
// What each fuzz target does with one input, and what must hold afterwards. The libFuzzer
// targets (fuzz_*.cpp) abort on a broken rule; the regression test replays the stored inputs
// of fuzz/regressions/ and the seed corpora through the same drivers under GoogleTest.
//
// Each driver returns the empty text when every rule held, else what went wrong.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include "archive/content_kind.h"
#include "archive/zip_archive.h"
#include "common/answers/line_editor.h"
#include "common/console/console.h"
#include "common/files/windows_names.h"
#include "common/program/program.h"
#include "common/text/number_text.h"
#include "testing/bytes_file.h"
#include "testing/fake_device.h"
#include "testing/memory_file_system.h"

#include "census/rows.h"
#include "report/censara.h"
#include "viewer/vistaro.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// Inputs larger than this are cut: the drivers run each input dozens of times, and the
// rules they check do not depend on size.
inline constexpr std::size_t kMaxInput = 1 << 16;

// What a run may write, all files together. A dialogue can feed itself (the report named as
// the listing, restart after restart, each pass reporting every name the report holds, so
// the report grows fourfold a pass); past this the write is cut short and the run ends
// through "Disk full", as on a full disk, which the rules allow.
inline constexpr std::uint64_t kMaxWritten = 1 << 20;

inline std::span<const std::uint8_t> capped(std::span<const std::uint8_t> data) {
  return data.first(std::min(data.size(), kMaxInput));
}

// The answers after which both programs always end with status 0, whatever the WAD holds:
// the final "N" ends a completed run; the "QUIT" behind it ends the restart that a missing
// or empty WAD leads to.
inline std::vector<std::string> censaraAnswers(int skill, bool multiplayer) {
  return {"REPORT.TXT", "N", "IN.WAD", std::to_string(skill), multiplayer ? "Y" : "N", "N", "QUIT"};
}

// vistaro waits at points that depend on the WAD: a number of Enters, then QUIT, which ends
// the program at a pause that is still to come, and is refused by the final question if the
// walk ended first; the "N" behind it then ends the run. With an empty WAD the Enters are
// refused as WAD names and QUIT ends there.
inline std::vector<std::string> vistaroAnswers(int skill, bool multiplayer, char pace) {
  std::vector<std::string> lines = {"IN.WAD", std::to_string(skill), multiplayer ? "Y" : "N",
                                    std::string(1, pace)};
  lines.insert(lines.end(), 40, "");
  lines.push_back("QUIT");
  lines.push_back("N");
  return lines;
}

// The lump count of the header, as the walk reads it (bytes past the end read as 0).
inline std::uint64_t lumpCountOf(std::span<const std::uint8_t> data) {
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (4 + i < data.size()) count |= static_cast<std::uint64_t>(data[4 + i]) << (8 * i);
  return count;
}

// The census over the bytes as the WAD, in both forms, all three groups with the multiplayer
// objects: both forms have the same number of rows, three per THINGS entry, and the first
// rows of the JSON Lines are valid JSON (valid UTF-8 included).
inline std::string censusAsWad(const Bytes& wad) {
  common::MemoryFileSystem fileSystem;
  fileSystem.addFile("IN.WAD", wad);
  common::Files files(fileSystem);
  files.openFile("IN.WAD", 1, common::Access::ReadOnly);
  const census::CensusChoices choices{7, core::Multiplayer::Include};
  census::CensusRowWriter csv(census::CensusForm::Csv, choices);
  census::CensusRowWriter json(census::CensusForm::Json, choices);
  std::string csvRows;
  std::string jsonRows;
  std::size_t maps = 0;
  census::censusWad(files, 1, choices, [&](const census::CensusMap& map) {
    ++maps;
    csv.appendRows(csvRows, "IN.WAD", map);
    json.appendRows(jsonRows, "IN.WAD", map);
  });
  const auto lines = [](const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  if (lines(csvRows) != 3 * maps || lines(jsonRows) != 3 * maps)
    return "the census wrote " + std::to_string(lines(csvRows)) + " CSV and " +
           std::to_string(lines(jsonRows)) + " JSON rows for " + std::to_string(maps) + " maps";
  std::size_t start = 0;
  for (int row = 0; row < 16 && start < jsonRows.size(); ++row) {
    const std::size_t end = jsonRows.find('\n', start);
    const std::string line = jsonRows.substr(start, end - start);
    if (nlohmann::json::parse(line, nullptr, false).is_discarded())
      return "the census wrote a JSON row that is no JSON: " + line;
    start = end + 1;
  }
  return {};
}

// Both programs over the bytes as the WAD: censara and vistaro at the Fast pace with every
// skill choice and multiplayer answer, the census, vistaro at the Slow and Medium paces with
// all three groups. Every run must end normally (status 0) and leave the WAD as it was;
// vistaro must write no file.
//
// The Medium pace lists every directory entry without a pause, as many as the header says,
// entries past the end of the file included; that output follows the lump count, not the
// size of the input, so it is fuzzed only with counts that a WAD of this size could hold.
inline std::string examineAsWad(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  const Bytes wad(data.begin(), data.end());
  auto runVistaro = [&](int skill, bool multiplayer, char pace) -> std::string {
    common::MemoryFileSystem files;
    files.addFile("IN.WAD", wad);
    auto device = common::FakeDevice::withLines(vistaroAnswers(skill, multiplayer, pace));
    const int status = common::runOnDevice(viewer::kVistaro, device, files, viewer::runVistaro);
    const std::string where = " (skill " + std::to_string(skill) +
                              (multiplayer ? ", multiplayer" : ", no multiplayer") + ", pace " +
                              pace + ")";
    if (status != 0) return "vistaro ended with status " + std::to_string(status) + where;
    if (files.contents("IN.WAD") != wad) return "vistaro changed the WAD" + where;
    if (files.exists("REPORT.TXT")) return "vistaro wrote a file" + where;
    return {};
  };
  for (int skill = 1; skill <= 7; ++skill) {
    for (bool multiplayer : {false, true}) {
      common::MemoryFileSystem files;
      files.addFile("IN.WAD", wad);
      auto device = common::FakeDevice::withLines(censaraAnswers(skill, multiplayer));
      const int status = common::runOnDevice(report::kCensara, device, files, report::runCensara);
      const std::string where = " (skill " + std::to_string(skill) +
                                (multiplayer ? ", multiplayer)" : ", no multiplayer)");
      if (status != 0) return "censara ended with status " + std::to_string(status) + where;
      if (files.contents("IN.WAD") != wad) return "censara changed the WAD" + where;
      if (auto problem = runVistaro(skill, multiplayer, 'F'); !problem.empty()) return problem;
    }
  }
  if (auto problem = censusAsWad(wad); !problem.empty()) return problem;
  if (auto problem = runVistaro(7, true, 'S'); !problem.empty()) return problem;
  if (lumpCountOf(data) <= kMaxInput / 16 + 64) {
    if (auto problem = runVistaro(7, true, 'M'); !problem.empty()) return problem;
  }
  return {};
}

// The answer parsers and the line editor over arbitrary bytes.
inline std::string parseAnswers(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  const std::string_view line(reinterpret_cast<const char*>(data.data()), data.size());

  // A text answer is a piece of the line: the part between quotes, or the line trimmed.
  const common::TextAnswer text = common::parseTextAnswer(line);
  if (text.accepted && line.find(text.text) == std::string_view::npos)
    return "parseTextAnswer gave a text that is not part of the line";

  const common::WholeNumberAnswer whole = common::parseWholeNumberAnswer(line);
  const double number = common::textToNumber(line);
  // A line of decimal digits and blanks reads as the same number both ways, and is either
  // accepted with that value or an overflow.
  const bool digitsOnly = line.find_first_not_of("0123456789 ") == std::string_view::npos;
  if (digitsOnly && line.find_first_of("0123456789") != std::string_view::npos) {
    if (number <= 32767) {
      if (whole.status != common::WholeNumberAnswer::Status::Accepted || whole.value != number)
        return "parseWholeNumberAnswer and textToNumber disagree on a line of digits";
    } else if (whole.status != common::WholeNumberAnswer::Status::Overflow) {
      return "a line of digits above 32767 is not an overflow";
    }
  }

  // The line editor, fed keys: each pair of bytes is one key, the first byte choosing its
  // kind (mostly typed characters), the second the character.
  common::LineEditor editor;
  constexpr int kKinds = common::kKeyKinds;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const std::uint8_t choice = data[i];
    const common::Key key = choice < 128
                                ? common::Key::character(data[i + 1])
                                : common::Key::of(static_cast<common::Key::Kind>(choice % kKinds));
    const std::string before = editor.text();
    const common::LineEditor::Outcome outcome = editor.feed(key);
    if (editor.text().size() > common::LineEditor::kMaxLength)
      return "the line editor holds more than 255 characters";
    if (editor.position() > editor.text().size())
      return "the line editor's position lies beyond its text";
    if (outcome == common::LineEditor::Outcome::Refused && editor.text() != before)
      return "a refused key changed the line";
    if (outcome != common::LineEditor::Outcome::Editing &&
        outcome != common::LineEditor::Outcome::Refused) {
      editor.reset();
      if (!editor.text().empty() || editor.position() != 0 || editor.insertMode())
        return "reset left the line editor in another state than an empty line";
    }
  }

  // The same keys typed into the Console's questions, one after another (text and number
  // questions by turns), until the keys run out: the echo, the rejections and the screen
  // model's wrapping and scrolling. The cursor stays on the print rows.
  std::vector<common::Key> keys;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const std::uint8_t choice = data[i];
    keys.push_back(choice < 128 ? common::Key::character(data[i + 1])
                                : common::Key::of(static_cast<common::Key::Kind>(choice % kKinds)));
  }
  // Every answer takes at least its Enter, so the keys end within this many questions.
  const std::size_t questions = keys.size() + 2;
  auto device = common::FakeDevice::withKeys(std::move(keys));
  common::Console console(device);
  try {
    for (std::size_t question = 0; question < questions; ++question) {
      if (question % 2 == 0) {
        (void)console.askText("FILE NAME");
      } else {
        (void)console.askWholeNumber("ENTER A NUMBER (1 to 7)");
      }
      const common::Screen& screen = console.screen();
      if (screen.row() < 1 || screen.row() > common::Screen::kPrintRows || screen.column() < 1 ||
          screen.column() > common::Screen::kColumns + 1)
        return "the cursor left the print area";
    }
    return "questions went on with no keys left";
  } catch (const common::InputEnded&) {
  } catch (const common::BreakRequested&) {}
  return {};
}

// A small WAD with one map: the marker, three things and one line.
inline Bytes smallWad(std::string_view marker) {
  Bytes bytes = {'P', 'W', 'A', 'D', 2, 0, 0, 0, 0, 0, 0, 0};
  const std::uint32_t thingsAt = 12;
  for (std::uint16_t type : {1, 66, 81}) {
    const Bytes thing = {0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(type), 0, 7, 0};
    bytes.insert(bytes.end(), thing.begin(), thing.end());
  }
  const std::uint32_t directory = static_cast<std::uint32_t>(bytes.size());
  bytes[8] = static_cast<std::uint8_t>(directory);
  auto entry = [&](std::uint32_t offset, std::uint32_t size, std::string_view name) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    for (std::size_t i = 0; i < 8; ++i)
      bytes.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  };
  entry(thingsAt, 0, marker);
  entry(thingsAt, 30, "THINGS");
  return bytes;
}

// censara in batch mode with the bytes as the listing, in a folder that holds two small
// WADs (E1.WAD at the top and WADS/E2.WAD). The run ends normally, or through the failure
// report when a listed name cannot be opened (a folder that does not exist, a name the file
// system refuses); the WADs and the listing stay as they were, and no file but the report
// is added.
inline std::string scanAsListing(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  const Bytes listing(data.begin(), data.end());
  const Bytes e1 = smallWad("E1M1");
  const Bytes e2 = smallWad("E2M1");
  common::MemoryFileSystem files;
  files.limitWrites(kMaxWritten);
  files.addFile("LIST.TXT", listing);
  files.addFile("E1.WAD", e1);
  files.addFile("WADS/E2.WAD", e2);
  // An empty or missing listing is asked for again: "7", "N" and "N" are then refused or
  // missing listing names too, and QUIT ends the run.
  auto device =
      common::FakeDevice::withLines({"REPORT.TXT", "Y", "LIST.TXT", "7", "N", "N", "QUIT"});
  const int status = common::runOnDevice(report::kCensara, device, files, report::runCensara);
  if (status != 0 && status != 1) return "censara ended with status " + std::to_string(status);
  if (status == 1 &&
      device.transcript().find("Hit any key to return to system") == std::string::npos)
    return "status 1 without the failure report";
  if (files.contents("LIST.TXT") != listing) return "censara changed the listing";
  if (files.contents("E1.WAD") != e1 || files.contents("WADS/E2.WAD") != e2)
    return "censara changed a listed WAD";
  // Reading creates nothing: the report is the only file that may have been added.
  for (const std::string& path : files.filePaths())
    if (path != "E1.WAD" && path != "LIST.TXT" && path != "WADS/E2.WAD" && path != "REPORT.TXT")
      return "censara left the file " + path;
  return {};
}

// Both programs with the bytes as their standard input, one answer per line, in a folder
// that holds E1.WAD, WADS/E2.WAD and a listing of both: the whole dialogue with every
// refusal, SAME, QUIT, restarts and batch mode. Every run ends normally, through the failure
// report, or at the end of the input (status 3); the WADs stay as they were.
inline std::string answerDialogue(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  std::vector<std::string> lines(1);
  for (std::uint8_t byte : data) {
    if (byte == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(byte));
    }
  }
  if (lines.back().empty()) lines.pop_back();
  const Bytes e1 = smallWad("E1M1");
  const Bytes e2 = smallWad("MAP02");
  for (const bool viewer : {false, true}) {
    common::MemoryFileSystem files;
    files.limitWrites(kMaxWritten);
    files.addFile("E1.WAD", e1);
    files.addFile("WADS/E2.WAD", e2);
    files.addFile("LIST.TXT", std::string_view(" Directory of WADS\r\nE2.WAD  ..\\E1.WAD\r\n"));
    auto device = common::FakeDevice::withLines(lines);
    const int status =
        viewer ? common::runOnDevice(viewer::kVistaro, device, files, viewer::runVistaro)
               : common::runOnDevice(report::kCensara, device, files, report::runCensara);
    const std::string program = viewer ? "vistaro" : "censara";
    if (status != 0 && status != 1 && status != 3)
      return program + " ended with status " + std::to_string(status);
    if (status == 1 &&
        device.transcript().find("Hit any key to return to system") == std::string::npos)
      return program + ": status 1 without the failure report";
    if (files.contents("E1.WAD") != e1 || files.contents("WADS/E2.WAD") != e2)
      return program + " changed a WAD";
  }
  return {};
}

inline std::string flippedCase(std::string_view name) {
  std::string flipped(name);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return flipped;
}

// The Windows name rules over any bytes, as a name typed or listed on DOS would reach them.
// They are pure string rules; what must hold for every name:
// - wideName gives one UTF-16 unit per byte, ASCII unchanged, every other byte outside ASCII,
//   and two names that differ give two wide names that differ;
// - a device, the device namespace and a stray colon do not depend on letter case;
// - a name names a device whatever folders stand before it, and with ".WAD" behind it;
// - only a name of four bytes or more reaches into the device namespace.
inline std::string checkWindowsNames(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  const std::string_view name(reinterpret_cast<const char*>(data.data()), data.size());
  const std::wstring wide = common::wideName(name);
  if (wide.size() != name.size()) return "wideName is not one unit per byte";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(name[i]);
    const auto unit = static_cast<std::uint32_t>(wide[i]);
    if (byte < 128 && unit != byte) return "wideName changed an ASCII byte";
    if (byte >= 128 && unit < 128) return "wideName made ASCII of a byte above 127";
  }
  // The halves of the input as two names: equal wide forms only for equal names.
  const std::string_view first = name.substr(0, name.size() / 2);
  const std::string_view second = name.substr(name.size() / 2);
  if ((common::wideName(first) == common::wideName(second)) != (first == second))
    return "wideName gave two different names one wide form";

  const std::string flipped = flippedCase(name);
  const bool device = common::namesDevice(name);
  if (common::namesDevice(flipped) != device) return "namesDevice depends on letter case";
  if (common::namesDeviceSpace(flipped) != common::namesDeviceSpace(name))
    return "namesDeviceSpace depends on letter case";
  if (common::hasStrayColon(flipped) != common::hasStrayColon(name))
    return "hasStrayColon depends on letter case";
  if (common::namesDevice("MAPS\\" + std::string(name)) != device)
    return "namesDevice depends on the folders before the last component";
  if (common::namesDevice(std::string(name) + ".WAD") != device)
    return "namesDevice depends on an extension added behind the name";
  if (common::namesDeviceSpace(name) && name.size() < 4)
    return "a name under four bytes reaches into the device namespace";
  return {};
}

// Every member of the archive read to its end (or to the input's budget of inflated bytes),
// and every member that is a zip itself opened as an archive, three levels deep: an archive
// either opens or says why not, a member either reads whole at its stated size or fails with
// a problem named, and a second reading of its start gives the same bytes.
inline std::string readZipArchive(std::shared_ptr<common::OpenFile> file, int depth,
                                  std::uint64_t& budget) {
  archive::ContentKind kind = archive::ContentKind::Unknown;
  if (archive::kindOfFile(*file, kind)) return {};
  std::string reason;
  const auto zip = archive::ZipArchive::open(file, reason);
  if (!zip) return reason.empty() ? "an archive refused without a reason" : "";
  if (kind == archive::ContentKind::Unknown)
    return "an archive opened whose end record was not found";
  archive::MemberRoom room;
  room.memoryBytes = 64 * 1024;
  for (const archive::ZipMember& member : zip->members()) {
    std::shared_ptr<archive::ZipMemberFile> opened = zip->openMember(member, room, reason);
    if (!opened) {
      if (reason.empty()) return "a member refused without a reason";
      continue;
    }
    std::uint64_t length = 0;
    if (opened->length(length) || length != member.size) return "a member's length is not its size";
    Bytes block(4096);
    Bytes first;
    std::uint64_t at = 0;
    bool failed = false;
    while (at < length && budget > 0) {
      std::size_t got = 0;
      if (opened->readAt(at, block, got)) {
        if (opened->problem().empty()) return "a member's read failed without a problem named";
        failed = true;
        break;
      }
      if (got == 0 || got > block.size()) return "a member read " + std::to_string(got) + " bytes";
      if (at == 0) first.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
      at += got;
      budget -= std::min<std::uint64_t>(budget, got);
    }
    if (failed || first.empty()) continue;
    Bytes again(first.size());
    std::size_t got = 0;
    if (opened->readAt(0, again, got) || again != first)
      return "a member's start read differently the second time";
    if (depth < 3 && budget > 0 && at == length) {
      if (auto problem = readZipArchive(opened, depth + 1, budget); !problem.empty())
        return problem;
    }
  }
  return {};
}

inline std::string readAsZip(std::span<const std::uint8_t> input) {
  const auto data = capped(input);
  std::uint64_t budget = 64 << 20;
  return readZipArchive(common::makeBytesFile(Bytes(data.begin(), data.end())), 1, budget);
}

}  // namespace fuzz
