// Batch mode: the WAD names come from a saved wide directory listing.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/text/strings.h"
#include "report/report_session.h"

namespace report {

namespace {

using common::LineEnd;

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

// The listing is read in blocks; the scan still takes it one byte at a time.
constexpr std::uint64_t kListingBlock = 64 * 1024;

}  // namespace

void ListingScanner::startListing() {
  // A name left unfinished at the end of an earlier listing must not run into the first
  // name of this one.
  clearToken();
  pathPrefix_.clear();
  prefixTooLong_ = false;
  inHeading_ = false;
  blankCount_ = 0;
}

void ListingScanner::clearToken() {
  token_.clear();
  tokenLength_ = 0;
  lastFour_ = 0;
}

void ListingScanner::append(std::uint8_t byte) {
  ++tokenLength_;
  lastFour_ = (lastFour_ << 8) | byte;
  // Past the limit only the end of the run still counts: whether it reads ".wad".
  if (token_.size() < kTokenLimit) token_.push_back(static_cast<char>(byte));
}

ListingScanner::WadEnding ListingScanner::wadEnding() const {
  constexpr std::uint32_t kDotWad = (std::uint32_t{'.'} << 24) | (std::uint32_t{'W'} << 16) |
                                    (std::uint32_t{'A'} << 8) | std::uint32_t{'D'};
  // The bit that tells a lower-case ASCII letter from its capital, in the three letters: with
  // it cleared only W or w, A or a, D or d match.
  constexpr std::uint32_t kLetterCase = 0x00202020;
  if (tokenLength_ < 4) return WadEnding::None;
  if (lastFour_ == kDotWad) return WadEnding::DosCase;
  if ((lastFour_ & ~kLetterCase) == kDotWad) return WadEnding::OtherCase;
  return WadEnding::None;
}

// The path of a heading is everything behind its second blank, blanks inside it kept and
// those at its end dropped; a heading that ends before its second blank, or has nothing
// behind it, has no path, so the names below it are looked for in the current folder and
// never at the root.
void ListingScanner::endHeading() {
  std::string path = readingPath() ? token_ : std::string();
  while (!path.empty() && path.back() == static_cast<char>(kBlank)) path.pop_back();
  pathPrefix_ = path.empty() ? std::string() : path + "\\";
  prefixTooLong_ = !path.empty() && tokenTooLong();
  clearToken();
  blankCount_ = 0;
  inHeading_ = false;
}

std::optional<ListedName> ListingScanner::feed(std::uint8_t byte) {
  // A name is recognised only when the byte behind it is read; that byte is passed over.
  // The bytes of a heading's path are the path, whatever they end in.
  const WadEnding ending = readingPath() ? WadEnding::None : wadEnding();
  const bool separator = byte == kBlank || byte == kTab || byte == kCr || byte == kLf;
  std::optional<ListedName> listed;
  if (ending == WadEnding::DosCase || (ending == WadEnding::OtherCase && separator)) {
    listed = ListedName{pathPrefix_ + token_, token_, prefixTooLong_ || tokenTooLong()};
    clearToken();
  }
  // A heading line ends at its CR or its LF, whichever comes first: listings copied from
  // DOS often have lost their CRs on the way. A name that opened a heading without a blank
  // behind it (DIRECTORY2.WAD) is still found at the line end, which ends the heading too.
  if (inHeading_ && (byte == kCr || byte == kLf)) endHeading();
  if (listed) return listed;
  append(byte);
  if (tokenLength_ == 9 && common::upperCase(token_) == "DIRECTORY") inHeading_ = true;
  // Inside the heading line only blanks count, up to the second one, which starts the path.
  if (byte == kBlank && inHeading_ && !readingPath()) {
    ++blankCount_;
    clearToken();
  }
  if (!inHeading_ && separator) clearToken();
  return std::nullopt;
}

bool ReportProgram::openListing() {
  console_.printText("", LineEnd::Yes);
  session_.batchMode = true;
  session_.listing.startListing();
  session_.listingName = console_.askText("NAME OF DIR /W > *.* FILE");
  if (common::upperCase(session_.listingName) == "QUIT") quit();
  if (session_.listingName.empty()) {
    console_.printText("OOPS! A FILE NAME THEN ENTER.", LineEnd::Yes);
    console_.tone(100, 10);
    return false;
  }
  if (const std::string kind = refusedKind(session_.listingName); !kind.empty()) {
    console_.printText("OOPS! DIRECTORY FILE. NOT " + kind + " FILE!!! TRY AGAIN", LineEnd::Yes);
    console_.tone(100, 10);
    return false;
  }
  files_.openFile(session_.listingName, kListingChannel, common::Access::ReadOnly);
  session_.listingLength = files_.fileLength(kListingChannel);
  if (session_.listingLength == 0) {
    console_.printText("WRONG FILE NAME -- TRY AGAIN", LineEnd::Yes);
    files_.closeFile(kListingChannel);
    return false;
  }
  return true;
}

void ReportProgram::scanListing() {
  std::vector<std::uint8_t> block;
  session_.listingPosition = 1;
  while (session_.listingPosition <= session_.listingLength) {
    const std::uint64_t count =
        std::min(kListingBlock, session_.listingLength - session_.listingPosition + 1);
    block.resize(count);
    files_.readBytesAt(kListingChannel, session_.listingPosition, block);
    for (std::uint8_t byte : block) {
      if (std::optional<ListedName> listed = session_.listing.feed(byte)) {
        session_.bareWadName = listed->bareName;
        session_.wadName = listed->wadName;
        session_.wadNameTooLong = listed->tooLong;
        console_.printText(session_.wadName, LineEnd::Yes);
        examineWad();
      }
      ++session_.listingPosition;
    }
  }
}

void ReportProgram::runBatch() {
  while (!openListing()) {}
  scanListing();
  files_.closeFile(kListingChannel);
  session_.choicesMade = false;
  session_.batchMode = false;
}

}  // namespace report
