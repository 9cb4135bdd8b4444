// The PC glyph of every byte, checked against the code page 437 chart written out row by
// row as UTF-8 text, and the width each glyph takes on a terminal.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/cp437.h"

namespace {

// The chart: sixteen glyphs per row, starting at the byte in the first column.
struct ChartRow {
  int first;
  std::string_view glyphs;
};
// clang-format off
constexpr ChartRow kChart[] = {
    {0x00, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"},  // NUL shows as a blank
    {0x10, "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"},        {0x20, " !\"#$%&'()*+,-./"},
    {0x30, "0123456789:;<=>?"},        {0x40, "@ABCDEFGHIJKLMNO"},
    {0x50, "PQRSTUVWXYZ[\\]^_"},       {0x60, "`abcdefghijklmno"},
    {0x70, "pqrstuvwxyz{|}~⌂"},        {0x80, "ÇüéâäàåçêëèïîìÄÅ"},
    {0x90, "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},        {0xA0, "áíóúñÑªº¿⌐¬½¼¡«»"},
    {0xB0, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},        {0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},
    {0xD0, "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},        {0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩"},
    {0xF0, "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\xC2\xA0"},  // FF is the no-break space
};
// clang-format on

// Splits UTF-8 text into the bytes of each character, with its code point.
struct Character {
  std::string bytes;
  char32_t code = 0;
};
std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    Character c;
    c.bytes = std::string(text.substr(i, length));
    c.code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      c.code = (c.code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

TEST(Cp437, EveryByteShowsItsChartGlyph) {
  int checked = 0;
  for (const ChartRow& row : kChart) {
    const std::vector<Character> glyphs = characters(row.glyphs);
    ASSERT_EQ(glyphs.size(), 16u) << "chart row " << std::hex << row.first;
    for (int low = 0; low < 16; ++low) {
      const auto byte = static_cast<std::uint8_t>(row.first + low);
      const Character& want = glyphs[static_cast<std::size_t>(low)];
      EXPECT_EQ(static_cast<std::uint32_t>(common::cp437Glyph(byte)),
                static_cast<std::uint32_t>(want.code))
          << "byte 0x" << std::hex << int{byte};
      EXPECT_EQ(common::cp437Utf8(byte), want.bytes) << "byte 0x" << std::hex << int{byte};
      ++checked;
    }
  }
  EXPECT_EQ(checked, 256);
}

TEST(Cp437, NoGlyphIsATerminalControl) {
  // A lump name full of control codes must never steer the terminal.
  for (int b = 0; b < 256; ++b) {
    const std::string_view text = common::cp437Utf8(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(text.empty()) << b;
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "byte 0x" << std::hex << b;
    }
    // Nor a C1 control in its two-byte UTF-8 form (U+0080 to U+009F).
    const char32_t code = common::cp437Glyph(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(code >= 0x80 && code <= 0x9F) << "byte 0x" << std::hex << b;
  }
}

#ifndef _WIN32  // wcwidth is the C library's view of a terminal, and POSIX has it
TEST(Cp437, EveryGlyphTakesOneColumn) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b) {
    const auto code = static_cast<wchar_t>(common::cp437Glyph(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(::wcwidth(code), 1) << "byte 0x" << std::hex << b;
  }
  std::setlocale(LC_CTYPE, "C");
}
#endif

// Typed or streamed UTF-8 as the programs read it: bytes in, items out.
using Item = common::Utf8Reader::Item;
Item byteItem(int b) { return {Item::Kind::Byte, static_cast<std::uint8_t>(b)}; }
const Item kLacking{Item::Kind::Lacking, 0};

std::vector<Item> readUtf8(std::string_view bytes, bool flush = true) {
  common::Utf8Reader reader;
  std::vector<Item> out;
  for (const char c : bytes) reader.feed(static_cast<std::uint8_t>(c), out);
  if (flush) reader.flush(out);
  return out;
}

TEST(Cp437, EveryUpperGlyphReadsBackAsItsByte) {
  for (int b = 128; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(readUtf8(common::cp437Utf8(byte)), std::vector<Item>{byteItem(b)})
        << "byte 0x" << std::hex << b;
    EXPECT_EQ(common::cp437HighByte(common::cp437Glyph(byte)), byte);
  }
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<Item> items;
};

class Utf8ReaderTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ReaderTest, GivesCodePageBytesAndKeepsWhatIsNoUtf8) {
  EXPECT_EQ(readUtf8(GetParam().bytes), GetParam().items);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ReaderTest,
    ::testing::Values(
        Utf8Case{"Ascii", "aZ~", {byteItem('a'), byteItem('Z'), byteItem('~')}},
        Utf8Case{"EAcute", "\xC3\xA9", {byteItem(0x82)}},
        Utf8Case{"PoundHalfBoxDrawing", "\xC2\xA3\xC2\xBD\xE2\x95\x94",
                 {byteItem(0x9C), byteItem(0xAB), byteItem(0xC9)}},
        Utf8Case{"NoBreakSpace", "\xC2\xA0", {byteItem(0xFF)}},
        // The code page lacks these: the euro sign, a four-byte emoji, and the pictures
        // of the control codes 1 and 127.
        Utf8Case{"Euro", "\xE2\x82\xAC", {kLacking}},
        Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", {kLacking}},
        Utf8Case{"SmileAndHouse", "\xE2\x98\xBA\xE2\x8C\x82", {kLacking, kLacking}},
        // Not UTF-8: each byte is kept as it stands, and what follows is read afresh.
        Utf8Case{"LoneContinuation", "\x82" "A", {byteItem(0x82), byteItem('A')}},
        Utf8Case{"Latin1EAcute", "caf\xE9", {byteItem('c'), byteItem('a'), byteItem('f'), byteItem(0xE9)}},
        Utf8Case{"CutByAscii", "\xC3" "A", {byteItem(0xC3), byteItem('A')}},
        Utf8Case{"CutByNewLead", "\xE2\x82\xC3\xA9", {byteItem(0xE2), byteItem(0x82), byteItem(0x82)}},
        Utf8Case{"Overlong", "\xC0\xAF\xE0\x80\xAF",
                 {byteItem(0xC0), byteItem(0xAF), byteItem(0xE0), byteItem(0x80), byteItem(0xAF)}},
        Utf8Case{"Surrogate", "\xED\xA0\x80", {byteItem(0xED), byteItem(0xA0), byteItem(0x80)}},
        Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80\xFF",
                 {byteItem(0xF4), byteItem(0x90), byteItem(0x80), byteItem(0x80), byteItem(0xFF)}},
        Utf8Case{"EndsInside", "a\xE2\x82", {byteItem('a'), byteItem(0xE2), byteItem(0x82)}}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) { return std::string(param.param.name); });
// clang-format on

TEST(Cp437, AnOpenSequenceWaitsForItsLastByte) {
  common::Utf8Reader reader;
  std::vector<Item> out;
  reader.feed(0xE2, out);
  reader.feed(0x95, out);
  EXPECT_TRUE(reader.pending());
  EXPECT_TRUE(out.empty());
  reader.feed(0x94, out);
  EXPECT_FALSE(reader.pending());
  EXPECT_EQ(out, std::vector<Item>{byteItem(0xC9)});  // ╔
}

TEST(Cp437, NamesGoToTheMachineAsUtf8) {
  EXPECT_EQ(common::cp437ToUtf8("E1M1.WAD"), "E1M1.WAD");
  EXPECT_EQ(common::cp437ToUtf8("\x82.WAD"), "\xC3\xA9.WAD");  // é
  EXPECT_EQ(common::cp437ToUtf8("\x9A"
                                "BER"),
            "\xC3\x9C"
            "BER");                                                        // Ü
  EXPECT_EQ(common::cp437ToUtf8(std::string("\x01\x7F", 2)), "\x01\x7F");  // below 128 as is
}

// The run of printable bytes ends at the first other byte wherever it stands in its block
// of eight, whatever stands around it (a byte next to 0x20 or 0x7E that a wordwise test may
// mark as well, a 0xFF whose carry spills over).
TEST(Cp437, PrintableRunEndsAtTheFirstOtherByte) {
  const std::uint8_t stoppers[] = {0x00, 0x07, 0x1F, 0x7F, 0x80, 0xC4, 0xFF};
  const std::uint8_t neighbours[] = {0x20, 0x21, 0x7E, 'A'};
  for (const std::uint8_t stop : stoppers) {
    for (const std::uint8_t around : neighbours) {
      for (std::size_t at = 0; at < 19; ++at) {
        std::string text(24, static_cast<char>(around));
        text[at] = static_cast<char>(stop);
        EXPECT_EQ(common::printableRun(text), at)
            << "byte 0x" << std::hex << int{stop} << " at " << std::dec << at;
      }
    }
  }
  for (std::size_t size = 0; size < 18; ++size)
    EXPECT_EQ(common::printableRun(std::string(size, '~')), size);
  int printable = 0;
  for (int b = 0; b < 256; ++b) printable += common::isPrintableAscii(static_cast<std::uint8_t>(b));
  EXPECT_EQ(printable, 95);
}

}  // namespace
