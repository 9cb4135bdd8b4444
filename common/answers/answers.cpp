// How a typed line reads as an answer. The Console class itself lives in console.cpp.

#include <cmath>

#include "common/console/console.h"
#include "common/text/number_scan.h"

namespace common {

namespace {

// The same blanks as in a number: space, tab, and a stray line feed or carriage return,
// which a line from a file written with CR LF line ends may still carry.
bool isAnswerBlank(char c) { return isNumberBlank(c); }

std::size_t skipAnswerBlanks(std::string_view line, std::size_t i) {
  while (i < line.size() && isAnswerBlank(line[i])) ++i;
  return i;
}

}  // namespace

TextAnswer parseTextAnswer(std::string_view line) {
  TextAnswer answer;
  std::size_t i = skipAnswerBlanks(line, 0);
  if (i < line.size() && line[i] == '"') {
    // Between double quotes blanks and commas are part of the answer.
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      answer.text = std::string(line.substr(i + 1));
      answer.accepted = true;
      return answer;
    }
    answer.text = std::string(line.substr(i + 1, close - i - 1));
    answer.accepted = skipAnswerBlanks(line, close + 1) == line.size();
    if (!answer.accepted) answer.text.clear();
    return answer;
  }
  // A comma would start a second answer, and only one is asked for.
  if (line.find(',', i) != std::string_view::npos) return answer;
  std::size_t end = line.size();
  while (end > i && isAnswerBlank(line[end - 1])) --end;
  answer.text = std::string(line.substr(i, end - i));
  answer.accepted = true;
  return answer;
}

bool isTextAsTyped(std::string_view line) {
  if (line.empty()) return true;
  return !isAnswerBlank(line.front()) && !isAnswerBlank(line.back()) && line.front() != '"' &&
         line.find(',') == std::string_view::npos;
}

WholeNumberAnswer parseWholeNumberAnswer(std::string_view line) {
  using Status = WholeNumberAnswer::Status;
  WholeNumberAnswer answer;
  const NumberScan scan = scanNumber(line);
  if (!scan.found) {
    // No number: only a line of nothing but blanks is read as 0.
    if (skipAnswerBlanks(line, 0) == line.size()) answer.status = Status::Accepted;
    return answer;
  }

  std::size_t i = skipAnswerBlanks(line, scan.end);
  char mark = 0;
  if (i < line.size() && (line[i] == '#' || line[i] == '!' || line[i] == '%' || line[i] == '&')) {
    mark = line[i];
    i = skipAnswerBlanks(line, i + 1);
  }
  if (i != line.size()) return answer;  // Redo: something other than blanks follows

  const double value = scan.value;
  const bool fraction = std::isfinite(value) && value != std::floor(value);
  const bool inRange = value >= -32768.0 && value <= 32767.0;
  if ((mark == '%' && (fraction || !inRange)) || (mark == '&' && fraction)) {
    answer.status = Status::TypeMismatch;
    return answer;
  }

  // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (!(whole >= -32768.0 && whole <= 32767.0)) {
    answer.status = Status::Overflow;
    return answer;
  }
  answer.status = Status::Accepted;
  answer.value = static_cast<std::int16_t>(whole);
  return answer;
}

}  // namespace common
