// The glyphs of the PC text screen for all 256 byte values, including the pictures shown
// for the control codes 1 to 31 and 127; NUL shows as a blank.

#include "common/text/cp437.h"

#include <array>
#include <cstring>

namespace common {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// The UTF-8 bytes of every glyph, worked out when the program is compiled.
struct Utf8Glyph {
  char bytes[3] = {};
  std::uint8_t size = 0;
};

constexpr std::array<Utf8Glyph, 256> utf8Glyphs() {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < kGlyphs.size(); ++i) {
    const char32_t c = kGlyphs[i];
    Utf8Glyph& out = table[i];
    if (c < 0x80) {
      out.bytes[0] = static_cast<char>(c);
      out.size = 1;
    } else if (c < 0x800) {
      out.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      out.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      out.size = 2;
    } else {
      out.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      out.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      out.size = 3;
    }
  }
  return table;
}

constexpr std::array<Utf8Glyph, 256> kUtf8 = utf8Glyphs();

}  // namespace

char32_t cp437Glyph(std::uint8_t byte) { return kGlyphs[byte]; }

std::string_view cp437Utf8(std::uint8_t byte) { return {kUtf8[byte].bytes, kUtf8[byte].size}; }

std::optional<std::uint8_t> cp437HighByte(char32_t codePoint) {
  for (std::size_t i = 128; i < kGlyphs.size(); ++i)
    if (kGlyphs[i] == codePoint) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 128) {
      out += c;
    } else {
      out += cp437Utf8(byte);
    }
  }
  return out;
}

void Utf8Reader::flush(std::vector<Item>& out) {
  for (int i = 0; i < gathered_; ++i) out.push_back({Item::Kind::Byte, bytes_[i]});
  gathered_ = 0;
}

// The first byte of a character: ASCII stands for itself; a lead byte opens a sequence
// with the range its second byte must fall in (no overlong forms, no surrogates, nothing
// past U+10FFFF); anything else is kept as it is.
void Utf8Reader::start(std::uint8_t byte, std::vector<Item>& out) {
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    out.push_back({Item::Kind::Byte, byte});
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    codePoint_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    codePoint_ = byte & 0x0F;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    codePoint_ = byte & 0x07;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  } else {
    out.push_back({Item::Kind::Byte, byte});
    return;
  }
  bytes_[0] = byte;
  gathered_ = 1;
}

void Utf8Reader::feed(std::uint8_t byte, std::vector<Item>& out) {
  if (gathered_ == 0) {
    start(byte, out);
    return;
  }
  if (byte < low_ || byte > high_) {
    flush(out);
    start(byte, out);
    return;
  }
  bytes_[gathered_++] = byte;
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  low_ = 0x80;
  high_ = 0xBF;
  if (gathered_ <= needed_) return;
  gathered_ = 0;
  if (const auto high = cp437HighByte(codePoint_)) {
    out.push_back({Item::Kind::Byte, *high});
  } else {
    out.push_back({Item::Kind::Lacking, 0});
  }
}

std::size_t printableRun(std::string_view text) {
  constexpr std::uint64_t kEach = 0x0101010101010101;  // one in every byte
  constexpr std::uint64_t kHigh = 0x8080808080808080;  // the high bit of every byte
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    // A byte below 32 sets its high bit in `below`, a byte above 126 in `above`; a borrow or
    // carry may mark a byte next to it too, which the bytewise scan below then sorts out.
    const std::uint64_t below = (word - 0x20 * kEach) & ~word & kHigh;
    const std::uint64_t above = ((word + kEach) | word) & kHigh;
    if ((below | above) != 0) break;
  }
  while (i < text.size() && isPrintableAscii(bytes[i])) ++i;
  return i;
}

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of each NUL byte of the word, and of no other: the low seven bits of a byte
// plus 127 never carry into the next byte, and reach the high bit unless all are zero.
std::uint64_t nulBytes(std::uint64_t word) {
  return ~(((word & ~kHighBits) + 0x7F * kEachByte) | word) & kHighBits;
}

}  // namespace

bool printableOrNul(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    word |= nulBytes(word) >> 2;  // each NUL made a blank, 0x20
    // With the high bits clear, adding 0x60 reaches a byte's high bit from 0x20 on, and adding
    // 1 from 0x7F on; neither carries into the next byte.
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t fromBlank = (low + 0x60 * kEachByte) & kHighBits;
    const std::uint64_t fromDelete = (low + kEachByte) & kHighBits;
    if ((word & kHighBits) != 0 || fromBlank != kHighBits || fromDelete != 0) return false;
  }
  for (; i < text.size(); ++i)
    if (bytes[i] != 0 && !isPrintableAscii(bytes[i])) return false;
  return true;
}

void copyBlankingNuls(std::string_view bytes, char* out) {
  const char* const from = bytes.data();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    word |= nulBytes(word) >> 2;
    std::memcpy(out + i, &word, 8);
  }
  for (; i < bytes.size(); ++i) out[i] = from[i] == '\0' ? ' ' : from[i];
}

}  // namespace common
