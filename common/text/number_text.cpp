#include "common/text/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fast_float/fast_float.h>

#include "common/text/number_scan.h"

namespace common {

constexpr SmallCountForms kSmallCountForms = [] {
  SmallCountForms forms;
  for (std::size_t count = 0; count < SmallCountForms::kCount; ++count) {
    forms.cell[count] = {' ', ' ', ' ', ' '};
    forms.length[count] = static_cast<std::uint8_t>(putSmallCount(count, forms.cell[count].data()));
  }
  return forms;
}();

namespace {

// The exact decimal digits of a positive finite single: value = 0.digits * 10^pointPower.
struct ExactDecimal {
  std::string digits;  // no leading zeros, never empty
  int pointPower = 0;
};

// Writes the decimal digits of n just in front of `end`; returns where they start.
char* digitsBefore(char* end, std::uint64_t n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

// The decimal digits of n, behind the sign character when there is one.
std::string digitsAfter(char sign, std::uint64_t n) {
  char buffer[24];
  char* p = digitsBefore(buffer + sizeof buffer, n);
  if (sign != '\0') *--p = sign;
  return std::string(p, buffer + sizeof buffer);
}

std::string unsignedDigits(std::uint64_t n) { return digitsAfter('\0', n); }

// A whole number in base 10^9 limbs, least significant first. A single needs at most
// 24 bits times 5^149 (113 digits), so 16 limbs always suffice.
class SmallDecimal {
 public:
  explicit SmallDecimal(std::uint32_t value) {
    limbs_[0] = value % kBase;
    limbs_[1] = value / kBase;
    used_ = limbs_[1] != 0 ? 2 : 1;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_[used_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  std::string digits() const {
    std::string text = unsignedDigits(limbs_[used_ - 1]);
    for (std::size_t i = used_ - 1; i-- > 0;) {
      const std::string part = unsignedDigits(limbs_[i]);
      text.append(9 - part.size(), '0');
      text += part;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1'000'000'000;
  std::array<std::uint32_t, 16> limbs_{};
  std::size_t used_ = 1;
};

ExactDecimal exactDecimal(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  std::uint32_t mantissa = bits & 0x7FFFFF;
  int power = -149;  // value = mantissa * 2^power
  if (biased != 0) {
    mantissa |= 0x800000;
    power = static_cast<int>(biased) - 150;
  }
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++power;
  }

  ExactDecimal result;
  int tenPower = 0;  // value = digits (as a whole number) * 10^tenPower
  if (power >= 0 && power <= 39) {
    // Whole values, the counts in particular: below 2^63, plain integer digits.
    result.digits = unsignedDigits(std::uint64_t{mantissa} << power);
  } else if (power < 0 && power >= -16) {
    // m * 2^-k = m * 5^k / 10^k, and m * 5^16 stays below 2^63.
    std::uint64_t n = mantissa;
    for (int i = 0; i < -power; ++i) n *= 5;
    result.digits = unsignedDigits(n);
    tenPower = power;
  } else {
    SmallDecimal n(mantissa);
    if (power > 0) {
      for (int left = power; left > 0; left -= 30)
        n.multiply(std::uint32_t{1} << std::min(left, 30));
    } else {
      for (int left = -power; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
        n.multiply(factor);
      }
      tenPower = power;
    }
    result.digits = n.digits();
  }
  result.pointPower = static_cast<int>(result.digits.size()) + tenPower;
  return result;
}

void dropTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Keeps `keep` digits; the digit behind them alone decides, 5 or more going up.
void roundTo(ExactDecimal& number, std::size_t keep) {
  if (number.digits.size() > keep) {
    const bool up = number.digits[keep] >= '5';
    number.digits.resize(keep);
    if (up) {
      std::size_t i = keep;
      while (i > 0 && number.digits[i - 1] == '9') number.digits[--i] = '0';
      if (i == 0) {
        // Every kept digit was a 9 and is now a 0: one more digit before the point, and the
        // zeros behind the 1 go with the trailing zeros below.
        number.digits[0] = '1';
        ++number.pointPower;
      } else {
        ++number.digits[i - 1];
      }
    }
  }
  dropTrailingZeros(number.digits);
}

// A gathered decimal number ("-12.5e+3"), correctly rounded and read the same whatever
// locale the process uses and whichever standard library it was built with; beyond the
// range of a double it is infinite, below it zero, keeping its sign.
double decimalValue(const std::string& clean) {
  double value = 0;
  fast_float::from_chars(clean.data(), clean.data() + clean.size(), value);
  return value;
}

// A whole value of seven digits or fewer (map numbers, counts) is its sign and its digits:
// no rounding and no exponent form can touch it. Zero is " 0", negative zero too.
bool isSmallWhole(float value) {
  const float magnitude = std::fabs(value);
  return magnitude < 10'000'000 &&
         static_cast<float>(static_cast<std::int32_t>(magnitude)) == magnitude;
}

}  // namespace

std::string shortForm(float value) {
  if (isSmallWhole(value)) return std::string(shortText(value).view());
  std::string text(1, value < 0 ? '-' : ' ');
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return text + "INF";
  const float magnitude = std::fabs(value);

  ExactDecimal number = exactDecimal(magnitude);
  // First to 16 significant digits of the widened value, then to 7 from the 8th digit of
  // those 16: the double rounding is the old program's, so 1048576.5 shows as 1048577.
  roundTo(number, 16);
  roundTo(number, 7);

  const int k = static_cast<int>(number.digits.size());
  const int n = number.pointPower;  // digits before the point
  const int e = n - k;              // the power of ten of the last digit
  const std::string& d = number.digits;
  if (std::abs(e) <= 7 && n <= 7) {
    if (n >= k) {
      text += d;
      text.append(static_cast<std::size_t>(n - k), '0');
    } else if (n >= 1) {
      text += d.substr(0, static_cast<std::size_t>(n));
      text += '.';
      text += d.substr(static_cast<std::size_t>(n));
    } else {
      // No "0" before a leading point.
      text += '.';
      text.append(static_cast<std::size_t>(-n), '0');
      text += d;
    }
    return text;
  }
  text += d[0];
  if (k > 1) {
    text += '.';
    text += d.substr(1);
  }
  const int x = n - 1;
  text += 'E';
  text += x < 0 ? '-' : '+';
  const std::string exponent = unsignedDigits(static_cast<std::uint64_t>(std::abs(x)));
  if (exponent.size() < 2) text += '0';
  text += exponent;
  return text;
}

std::string shortForm(std::int64_t value) { return std::string(wholeText(value).view()); }

NumberText wholeText(std::int64_t value) {
  const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
  NumberText text;  // the one object returned, formed in place
  char* end = reinterpret_cast<char*>(text.bytes_) + NumberText::kRoom;
  char* p = digitsBefore(end, magnitude);
  *--p = value < 0 ? '-' : ' ';
  text.first_ = static_cast<std::uint8_t>(p - reinterpret_cast<char*>(text.bytes_));
  return text;
}

NumberText shortText(float value) {
  if (!isSmallWhole(value)) return NumberText(shortForm(value));
  NumberText text;  // the one object returned, formed in place
  char* end = reinterpret_cast<char*>(text.bytes_) + NumberText::kRoom;
  char* p = digitsBefore(end, static_cast<std::uint64_t>(std::fabs(value)));
  *--p = value < 0 ? '-' : ' ';
  text.first_ = static_cast<std::uint8_t>(p - reinterpret_cast<char*>(text.bytes_));
  return text;
}

NumberText::NumberText(std::string_view text) {
  const std::size_t size = std::min(text.size(), kRoom);
  first_ = static_cast<std::uint8_t>(kRoom - size);
  if (size != 0) std::memcpy(bytes_ + first_, text.data(), size);
}

NumberText countText(std::uint64_t count) {
  // The old counters were singles: the exact count is shown as the nearest single. Below
  // 10^7 that single is the count itself, in seven digits or fewer, which need no rounding.
  NumberText text;  // the one object returned, formed in place
  if (count >= 10'000'000) {
    text = NumberText(shortForm(static_cast<float>(count)));
    return text;
  }
  char* end = reinterpret_cast<char*>(text.bytes_) + NumberText::kRoom;
  char* p = digitsBefore(end, count);
  *--p = ' ';
  text.first_ = static_cast<std::uint8_t>(p - reinterpret_cast<char*>(text.bytes_));
  return text;
}

std::string countForm(std::uint64_t count) { return std::string(countText(count).view()); }

std::string hexText(std::int64_t value) {
  std::uint64_t n = value < 0 ? std::uint64_t{static_cast<std::uint32_t>(value)}
                              : static_cast<std::uint64_t>(value);
  char buffer[20];
  char* p = buffer + sizeof buffer;
  do {
    *--p = "0123456789ABCDEF"[n & 0xF];
    n >>= 4;
  } while (n != 0);
  return std::string(p, buffer + sizeof buffer);
}

NumberScan scanNumber(std::string_view text) {
  NumberScan scan;
  std::size_t i = 0;
  const std::size_t size = text.size();
  auto skipBlanks = [&] {
    while (i < size && isNumberBlank(text[i])) ++i;
  };
  skipBlanks();

  if (i < size && text[i] == '&') {
    // &H hexadecimal, &O or & and a digit octal; blanks are not skipped inside these.
    std::size_t j = i + 1;
    int base = 8;
    if (j < size && (text[j] == 'H' || text[j] == 'h')) {
      base = 16;
      ++j;
    } else if (j < size && (text[j] == 'O' || text[j] == 'o')) {
      ++j;
    } else if (!(j < size && text[j] >= '0' && text[j] <= '9')) {
      return scan;
    }
    double value = 0;
    std::size_t first = j;
    for (; j < size; ++j) {
      const char c = text[j];
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      if (digit < 0 || digit >= base) break;
      value = value * base + digit;
    }
    if (j == first) return scan;
    scan.found = true;
    scan.value = value;
    scan.end = j;
    return scan;
  }

  // The decimal form, gathered without its blanks for one correctly rounded conversion.
  std::string clean;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') clean += '-';
    ++i;
    skipBlanks();
  }
  bool point = false;
  bool anyDigit = false;
  std::size_t end = 0;
  while (i < size) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    clean += c;
    end = ++i;
    skipBlanks();
  }
  if (!anyDigit) return scan;

  if (i < size && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    end = ++i;
    skipBlanks();
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      end = ++i;
      skipBlanks();
    }
    // Far past the range of a double either way; held so that the count cannot overflow.
    long exponent = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000L);
      end = ++i;
      skipBlanks();
    }
    clean += 'e';
    clean += negative ? '-' : '+';
    clean += unsignedDigits(static_cast<std::uint64_t>(exponent));
  }
  scan.found = true;
  scan.value = decimalValue(clean);
  scan.end = end;
  return scan;
}

double textToNumber(std::string_view text) { return scanNumber(text).value; }

std::string setField(std::size_t width, std::string_view text) {
  std::string field(text.substr(0, std::min(width, text.size())));
  field.resize(width, ' ');
  return field;
}

}  // namespace common
