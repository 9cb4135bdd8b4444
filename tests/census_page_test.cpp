// The census's HTML page: names as HTML text, the page's command line, and a page whose
// output stops taking it. Its refusals are with the census's others. The page's cells against the
// rows are read back in page/.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "census/command_line.h"
#include "census/html_page.h"

namespace {

// Checks how the census writes HTML. Byte strings go through census::htmlText and are compared
// with the escaped text, writeHtmlPage is run with a callback that refuses a piece or gathers the
// pieces, and argument lists go through parseCensusArguments. The parts share no state. The parsed
// options are looked at where a row expects status 0, and a refused row is judged by its status
// and first error line.
struct TextCase {
  const char* what;
  std::string bytes;
  std::string html;
};

class HtmlText : public testing::TestWithParam<TextCase> {};

TEST_P(HtmlText, IsSafeInAnElementAndAQuotedAttribute) {
  EXPECT_EQ(census::htmlText(GetParam().bytes), GetParam().html) << GetParam().what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Census, HtmlText, testing::Values(
    TextCase{"plain", "E1M1.WAD", "E1M1.WAD"},
    TextCase{"markup", "<b>&\"x'</b>", "&lt;b&gt;&amp;&quot;x&#39;&lt;/b&gt;"},
    TextCase{"a reference stays text", "&amp;", "&amp;amp;"},
    TextCase{"C0 controls and DEL", std::string("a\x1b]0;t\x07\t\n\x7f", 10) + std::string(1, '\0'),
             "a?]0;t?????"},
    TextCase{"C1 controls written as UTF-8", "\xC2\x80x\xC2\x9F", "?x?"},
    TextCase{"noncharacters", "\xEF\xB7\x90\xEF\xBF\xBE\xF0\x9F\xBF\xBF", "???"},
    TextCase{"UTF-8 stays", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
             "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    TextCase{"a lone high byte is code page 437", "caf\x82", "caf\xC3\xA9"},
    TextCase{"a cut sequence is code page 437", "\xE2\x82", "\xCE\x93\xC3\xA9"}));
// clang-format on

TEST(CensusPage, StopsWhenItsOutputTakesNoMore) {
  std::vector<census::PageWad> wads(200);
  for (census::PageWad& wad : wads) {
    wad.file = "X.WAD";
    wad.bytes = 12;
    wad.maps.resize(3);
  }
  std::size_t pieces = 0;
  // The callback counts before it answers: the first piece gives 1 < 2 and is taken, the second
  // gives 2 < 2 and is refused. A writer that went on after the refusal would push the count past
  // 2.
  const bool written = census::writeHtmlPage(wads, core::Multiplayer::Exclude,
                                             [&](std::string_view) { return ++pieces < 2; });
  EXPECT_FALSE(written);
  EXPECT_EQ(pieces, 2u);  // nothing after the piece that was refused
}

TEST(CensusPage, AnEmptyCensusIsAWholePage) {
  std::string page;
  ASSERT_TRUE(census::writeHtmlPage({}, core::Multiplayer::Include, [&](std::string_view piece) {
    page += piece;
    return true;
  }));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("0 files, 0 maps."), std::string::npos);
  EXPECT_NE(page.find("only are counted."), std::string::npos);
  // The last 8 bytes are the 7 of the closing tag and its line end. A page shorter than 8 bytes
  // would wrap the subtraction, and substr would throw.
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

struct ArgumentsCase {
  std::vector<std::string> arguments;
  int status;
  std::string error;  // the first line of standard error
};

class PageArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(PageArguments, AreReadOrRefused) {
  std::vector<const char*> argv{"censara"};
  for (const std::string& argument : GetParam().arguments) argv.push_back(argument.c_str());
  const census::CensusArguments parsed =
      census::parseCensusArguments(static_cast<int>(argv.size()), argv.data(), 2);
  EXPECT_EQ(parsed.status, GetParam().status);
  // With no line end in the error, find gives npos and substr keeps the whole text, so the empty
  // error of an accepted row compares equal to "".
  EXPECT_EQ(parsed.error.substr(0, parsed.error.find('\n')), GetParam().error);
  if (GetParam().status == 0) {
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->form, census::CensusForm::Html);
    // None of the accepted rows names a skill, so 7 here is the default choice.
    EXPECT_EQ(parsed.options->choices.skill, 7);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Census, PageArguments, testing::Values(
    ArgumentsCase{{"--html", "A.WAD"}, 0, ""},
    ArgumentsCase{{"--html", "--multiplayer", "--jobs", "3", "A.WAD", "B.ZIP"}, 0, ""},
    ArgumentsCase{{"--html", "--html", "-0", "--files-from", "-"}, 0, ""},
    ArgumentsCase{{"--html"}, 2, "censara: a PATH or --files-from FILE is needed"}));
// clang-format on

}  // namespace
