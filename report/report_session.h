#pragma once
// The report program's one state record, the listing scan of batch mode, and the program
// itself as the steps of its dialogue.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/files/files.h"
#include "core/tally_memo.h"
#include "core/things.h"
#include "core/wad.h"
#include "report/report_layout.h"
#include "report/report_writer.h"

namespace report {

// A name ending in ".wad", in any letter case, found in a directory listing.
struct ListedName {
  std::string wadName;   // the heading's path prefix joined with the name
  std::string bareName;  // the name as found
  // The name, or the path in front of it, ran past kTokenLimit bytes: no file system
  // takes such a name, and only its first bytes are held.
  bool tooLong = false;
};

// The most bytes of one name that the listing scan holds. A run of bytes longer than this
// without a blank, tab, CR or LF names no file, and a listing that is one huge run (a
// sparse or zero-filled file) must not fill the memory.
inline constexpr std::size_t kTokenLimit = 64 * 1024;

// The byte-wise scan of a saved wide directory listing. The heading line ("Directory of
// C:\WADS", ended by CR or LF) gives the path of the names that follow it; outside the
// heading every blank, tab, CR and LF ends a name.
//
// DOS listings wrote every name in upper case, so a name is one that ends in ".WAD", found
// whatever byte follows it (E1.WADX gives E1.WAD). Today's listings keep the letter case
// (mymap.wad, Other.Wad): a name ending in ".wad" in any other letter case is found only when
// a blank, tab, CR or LF follows it, so mymap.wad.bak is no WAD name. Either way the name is
// taken as the listing writes it.
class ListingScanner {
 public:
  // A new listing: no path prefix, no heading, nothing gathered.
  void startListing();
  // One byte of the listing. When the bytes gathered before it are a WAD name, that name is
  // returned and the byte itself is passed over.
  std::optional<ListedName> feed(std::uint8_t byte);

  // The first kTokenLimit bytes gathered since the last separator.
  const std::string& token() const { return token_; }
  bool tokenTooLong() const { return tokenLength_ > kTokenLimit; }
  const std::string& pathPrefix() const { return pathPrefix_; }
  bool inHeading() const { return inHeading_; }
  void clearToken();

 private:
  // How the bytes gathered end: in ".WAD" as DOS wrote it, in ".wad" in another letter case,
  // or in neither.
  enum class WadEnding { None, DosCase, OtherCase };

  void append(std::uint8_t byte);
  WadEnding wadEnding() const;
  void endHeading();
  // Behind the heading's second blank: the bytes gathered are its path.
  bool readingPath() const { return inHeading_ && blankCount_ >= 2; }

  std::string token_;              // at most kTokenLimit bytes
  std::uint64_t tokenLength_ = 0;  // every byte gathered, held or not
  std::uint32_t lastFour_ = 0;     // the last four bytes gathered, the last one lowest
  std::string pathPrefix_;
  bool prefixTooLong_ = false;
  bool inHeading_ = false;
  std::uint64_t blankCount_ = 0;
};

struct ReportSession {
  std::string reportName;
  std::string previousReportName;
  std::string wadName;
  std::string previousWadName;
  std::string bareWadName;
  bool wadNameTooLong = false;  // a listed name past kTokenLimit bytes, held cut
  core::SkillChoice skillChoice = 0;
  core::Multiplayer multiplayer = core::Multiplayer::Exclude;
  bool batchMode = false;
  bool choicesMade = false;
  std::uint64_t firstMapCounter = 1;
  core::MapId mapId;
  core::WadHeader header;

  std::string listingName;
  std::uint64_t listingLength = 0;
  std::uint64_t listingPosition = 0;
  ListingScanner listing;

  ReportWriter writer;
  core::TallyMemo memo;  // of the WAD being examined: the tallies of its lumps
};

// The upper-cased last three characters of a file name answer when they name a kind of
// file that must not be given here (WAD, SYS, COM, EXE, BAT); empty otherwise.
std::string refusedKind(std::string_view answer);

class ReportProgram {
 public:
  ReportProgram(common::Console& console, common::Files& files);
  void run();

  // The lump handlers of the walk.
  void reportThings(const core::LumpEntry& lump);
  void reportLinedefs(const core::LumpEntry& lump);
  void reportSectors(const core::LumpEntry& lump);
  void reportReject(const core::LumpEntry& lump);
  void showEntry(const core::LumpEntry& lump);
  // The outputs of the map being reported, which wait for its end, written now: before the
  // program ends in any way other than at a question (where nothing waits).
  void writeWaiting();

  const ReportSession& session() const { return session_; }

 private:
  enum class WadOutcome { Examined, MissingInBatch, MissingInSingle };

  void restart();
  void askReportName();
  bool askForListing();  // true: batch mode
  void askWadName();
  void askChoices();
  WadOutcome examineWad();
  void finalQuestion();
  void runBatch();
  bool openListing();
  void scanListing();
  void resetAfterWad();

  std::string askKeyword(std::string_view prompt);  // the upper-cased answer
  [[noreturn]] void quit();

  common::Console& console_;
  common::Files& files_;
  ReportSession session_;
  SectionHeading sectionHeading_;  // of the THINGS lump being reported, its room kept
};

}  // namespace report
