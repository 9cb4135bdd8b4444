#include "census/command_line.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <CLI/CLI.hpp>

namespace census {

namespace {

constexpr std::string_view kSynopsis =
    "usage: censara --csv  [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --json [--skill N] [--multiplayer] [--jobs N] PATH...\n"
    "       censara --help | --version\n";

}  // namespace

bool isCensusCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return false;
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "--version") return false;
  }
  return true;
}

CensusArguments parseCensusArguments(int argc, const char* const* argv, std::size_t defaultJobs) {
  CLI::App app{"", "censara"};
  app.set_help_flag("--help");
  // A path such as "/maps/e1.wad" is a path on Windows too, never an option.
  app.allow_windows_style_options(false);
  bool csv = false;
  bool json = false;
  bool multiplayer = false;
  int skill = 7;
  std::size_t jobs = std::max<std::size_t>(defaultJobs, 1);
  std::vector<std::string> paths;
  CLI::Option* csvFlag = app.add_flag("--csv", csv);
  CLI::Option* jsonFlag = app.add_flag("--json", json);
  csvFlag->excludes(jsonFlag);
  app.add_option("--skill", skill)->check(CLI::Range(1, 7));
  app.add_flag("--multiplayer", multiplayer);
  app.add_option("--jobs", jobs)
      ->check(CLI::Validator(
          [](const std::string& text) {
            std::size_t number = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            const bool whole = error == std::errc() && end == text.data() + text.size();
            return whole && number >= 1 ? std::string() : "a whole number from 1 up is needed";
          },
          "N"));
  // No PATH is checked after the parse, so that an unknown option is named as such first.
  app.add_option("PATH", paths);

  CensusArguments result;
  const auto refuse = [&](const std::string& why) {
    result.status = 2;
    result.error = "censara: " + why + "\n" + std::string(kSynopsis);
    return result;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.output = std::string(kCensusUsage);
    return result;
  } catch (const CLI::ParseError& error) {
    return refuse(error.what());
  }
  if (!csv && !json) return refuse("--csv or --json is needed");
  if (paths.empty()) return refuse("a PATH is needed");
  CensusOptions options;
  options.form = json ? CensusForm::Json : CensusForm::Csv;
  options.choices.skill = static_cast<core::SkillChoice>(skill);
  options.choices.multiplayer =
      multiplayer ? core::Multiplayer::Include : core::Multiplayer::Exclude;
  options.jobs = jobs;
  options.paths = std::move(paths);
  result.options = std::move(options);
  return result;
}

}  // namespace census
