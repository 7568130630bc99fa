// tolvmm's options: one per path field and two per switch from the settings table, the command words from the
// action table.
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

#include "cli/usage.h"
#include "platform/command_line.h"
#include "version.h"

namespace tolvmm {

namespace {

constexpr int kExitUsage = 2;

// The command line's words for the actions: the one table that maps a command to its action.
struct Command {
  const char* word;
  Action action;
};
constexpr Command kCommands[] = {
    {"list", Action::ListRoms}, {"menu", Action::ListMenu},  {"check", Action::CheckBad},
    {"make", Action::MakeRom},  {"size", Action::CheckSize},
};

std::vector<std::string> command_words() {
  std::vector<std::string> words;
  for (const Command& c : kCommands) words.emplace_back(c.word);
  return words;
}

}  // namespace

Action action_of(const std::string& command) {
  for (const Command& c : kCommands) {
    if (command == c.word) return c.action;
  }
  return Action::ListRoms;  // not reached: the parser takes only the words above
}

bool parse_command_line(int argc, char** argv, CliOptions& options, int& status) {
  CLI::App app{"Tolvane Menu Maker: builds a Game Boy Advance menu ROM of NES games.", "tolvmm"};
  app.set_version_flag("--version", "tolvmm " TOLVMM_VERSION);
  // --help prints usage_text(), which the README and the man page follow, rather than CLI11's own layout.

  // An option given twice takes its later value, as scripts that add to a base command line expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  app.add_option("command", options.command, "list, menu, check, make or size")
      ->required()
      ->check(CLI::IsMember(command_words()));

  app.add_option("--ini", options.ini, "read FILE instead of tolvmmw.ini beside the program")->option_text("FILE");
  for (std::size_t i = 0; i < kPathFields.size(); ++i) {
    const PathField& p = kPathFields[i];
    app.add_option(p.cli_option, options.paths[i], p.cli_help)->option_text(p.cli_value);
  }

  // Two flags per switch, the one given last winning. (A flag pair with default values, "--x{1},--no-x{0}", would set
  // the switch on every run, over what the settings file says.)
  options.switches.fill(-1);
  for (std::size_t i = 0; i < kSwitchFields.size(); ++i) {
    const SwitchField& s = kSwitchFields[i];
    int& value = options.switches[i];
    app.add_flag_callback(s.cli_on, [&value] { value = 1; }, s.cli_help)->trigger_on_parse();
    app.add_flag_callback(s.cli_off, [&value] { value = 0; }, std::string("turn off ") + s.cli_on)->trigger_on_parse();
  }

  app.add_option("--log", options.log_file, "after the action, save the whole log text to FILE")->option_text("FILE");
  app.add_option("--jobs", options.jobs, "threads that read games ahead")
      ->option_text("N")
      ->check(CLI::Range(1u, 1024u));
  app.add_flag("--save", options.save, "after the action, write the settings back to the file that was read");
  app.add_flag("-q,--quiet", options.quiet, "do not print the log");
  int& progress = options.progress;
  app.add_flag_callback("--progress", [&progress] { progress = 1; },
                        "show the game being worked on, on standard error, even when it is no terminal or with -q")
      ->trigger_on_parse();
  app.add_flag_callback("--no-progress", [&progress] { progress = 0; }, "never show the progress line")
      ->trigger_on_parse();
  app.add_flag("--json", options.json, "print one JSON document of the run (games, totals, result) instead of the log");

  try {
    // Parsed from UTF-8 copies: on Windows, argv cannot spell every file name.
    std::vector<std::string> args = platform::utf8_arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
  } catch (const CLI::CallForHelp&) {
    std::fputs(usage_text(), stdout);
    status = 0;
    return false;
  } catch (const CLI::CallForVersion& e) {
    status = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tolvmm: %s\nRun 'tolvmm --help' for usage.\n", e.what());
    status = kExitUsage;
    return false;
  }
  return true;
}

}  // namespace tolvmm
