/*
 * Turns the command line into either options to run the census with or text and a status to end
 * with. isCensusCommandLine first chooses between dialogue and census; parseCensusArguments then
 * reads the arguments in one pass and checks how they go together after the loop, when they are
 * all known. pathsOfList serves later, once the list named by --files-from has been read.
 */
#include "census/command_line.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "census/columns.h"

namespace census {

namespace {

constexpr std::string_view kSynopsis =
    "usage: censara --csv  [OPTION]... PATH...\n"
    "       censara --json [OPTION]... PATH...\n"
    "       censara --html [OPTION]... PATH...\n"
    "       censara --columns | --help | --version\n";

// A whole number of digits alone, no sign and no blanks; nothing when it is none or too
// large.
std::optional<std::size_t> wholeNumber(std::string_view text) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that is no digit, so 4x gives 4 with end before the x
  // and is refused here; a number too large for size_t sets error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return number;
}

}  // namespace

bool isCensusCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return false;
  // A lone -h is not among these and goes to the census parser, as does --help with anything
  // beside it.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "--version") return false;
  }
  return true;
}

CensusArguments parseCensusArguments(int argc, const char* const* argv, std::size_t defaultJobs) {
  CensusArguments result;
  const auto refuse = [&](const std::string& why) {
    result.status = 2;
    result.error = "censara: " + why + "\n" + std::string(kSynopsis);
    return result;
  };

  CensusOptions options;
  options.processors = std::max<std::size_t>(defaultJobs, 1);
  options.jobs = options.processors;
  bool csv = false;
  bool json = false;
  bool html = false;
  bool skillGiven = false;
  bool columns = false;
  bool onlyPaths = false;
  // A refusal waits for the end of the line, so that --help anywhere before "--" still
  // shows the usage.
  std::string refusal;
  const auto refuseOnce = [&](std::string why) {
    if (refusal.empty()) refusal = std::move(why);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (onlyPaths || argument == "-" || !argument.starts_with("-")) {
      options.paths.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyPaths = true;
      continue;
    }
    // --name=value or --name value.
    const std::size_t equals = argument.find('=');
    // Arguments with one dash are not split at the equals sign. For --jobs=4 the name is --jobs
    // and attached is 4; for --jobs= attached is empty but present, so the next argument is not
    // taken as the value.
    const std::string_view name =
        argument.starts_with("--") ? argument.substr(0, equals) : argument;
    std::optional<std::string_view> attached;
    if (argument.starts_with("--") && equals != std::string_view::npos)
      attached = argument.substr(equals + 1);
    const auto value = [&]() -> std::optional<std::string_view> {
      if (attached) return attached;
      // Moving i keeps the loop from reading the value again as an argument. The next argument is
      // taken whatever it is: --skill --csv takes --csv as the skill and is refused.
      if (i + 1 < argc) return std::string_view(argv[++i]);
      refuseOnce(std::string(name) + ": a value is needed");
      return std::nullopt;
    };
    const auto flag = [&](bool& on) {
      if (attached) {
        refuseOnce(std::string(name) + ": takes no value");
      } else {
        on = true;
      }
    };
    bool help = false;
    if (name == "-h" || name == "--help") {
      flag(help);
      // --help=x leaves help false, so it is refused like other flags with a value while the loop
      // goes on.
      if (help) {
        result.output = std::string(kCensusUsage);
        return result;
      }
    } else if (name == "--csv") {
      flag(csv);
    } else if (name == "--json") {
      flag(json);
    } else if (name == "--html") {
      flag(html);
    } else if (name == "--columns") {
      flag(columns);
    } else if (name == "--multiplayer") {
      bool multiplayer = false;
      flag(multiplayer);
      if (multiplayer) options.choices.multiplayer = core::Multiplayer::Include;
    } else if (name == "--no-header") {
      bool none = false;
      flag(none);
      if (none) options.header = false;
    } else if (name == "-0" || name == "--null") {
      flag(options.nullSeparated);
    } else if (name == "--skill") {
      skillGiven = true;
      if (const auto text = value()) {
        const auto number = wholeNumber(*text);
        // The range is checked before the cast, which would itself accept a number outside it.
        if (number && *number >= 1 && *number <= 7) {
          options.choices.skill = static_cast<core::SkillChoice>(*number);
        } else {
          refuseOnce("--skill: '" + std::string(*text) + "' is not a whole number from 1 to 7");
        }
      }
    } else if (name == "--jobs") {
      if (const auto text = value()) {
        const auto number = wholeNumber(*text);
        if (number && *number >= 1) {
          options.jobs = *number;
        } else {
          refuseOnce("--jobs: '" + std::string(*text) + "' is not a whole number from 1 up");
        }
      }
    } else if (name == "--files-from") {
      if (const auto text = value()) {
        if (text->empty()) {
          refuseOnce("--files-from: a FILE is needed");
        } else {
          options.filesFrom = std::string(*text);
        }
      }
    } else {
      refuseOnce("unknown option '" + shownText(name) + "'");
    }
  }
  if (!refusal.empty()) return refuse(refusal);
  if (columns) {
    if (csv || json || html || !options.paths.empty() || options.filesFrom)
      return refuse("--columns takes no other option and no PATH");
    result.output = columnsLegend();
    return result;
  }
  // The fixed order makes the message independent of the order typed: --html --csv is refused as
  // --csv and --html. With all three, the first two are named.
  std::vector<std::string_view> forms;
  if (csv) forms.push_back("--csv");
  if (json) forms.push_back("--json");
  if (html) forms.push_back("--html");
  if (forms.size() > 1)
    return refuse(std::string(forms[0]) + " and " + std::string(forms[1]) +
                  " cannot be used together");
  if (forms.empty()) return refuse("--csv, --json or --html is needed");
  if (html && skillGiven) return refuse("--skill: the page always shows all three skill groups");
  if (options.paths.empty() && !options.filesFrom)
    return refuse("a PATH or --files-from FILE is needed");
  // Both would draw on the same stream. Without --files-from the optional is empty and the
  // comparison is false.
  if (options.filesFrom == "-" &&
      std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end())
    return refuse("'-' as a PATH and --files-from - cannot both read standard input");
  options.form = html ? CensusForm::Html : json ? CensusForm::Json : CensusForm::Csv;
  result.options = std::move(options);
  return result;
}

std::vector<std::string> pathsOfList(std::string_view list, bool nullSeparated) {
  std::vector<std::string> paths;
  const char end = nullSeparated ? '\0' : '\n';
  while (!list.empty()) {
    // A last path without its terminator still counts: find gives npos and min turns that into the
    // rest of the list.
    const std::size_t at = std::min(list.find(end), list.size());
    std::string_view path = list.substr(0, at);
    // Lists with CR LF line ends work too; with null separators a CR stays part of the path.
    if (!nullSeparated && path.ends_with('\r')) path.remove_suffix(1);
    if (!path.empty()) paths.emplace_back(path);
    // remove_prefix past the end is undefined, hence the limit. For a, CR, LF, LF, b the passes
    // give a, nothing, b; in the last one at is 1 and 1 character is left to remove.
    list.remove_prefix(std::min(at + 1, list.size()));
  }
  return paths;
}

}  // namespace census
