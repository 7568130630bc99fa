// tolvmm's options: one per path field and two per switch from the settings table, the command words from the
// action table.
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

#include "cli/option_errors.h"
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
    {"make", Action::MakeRom},  {"size", Action::CheckSize}, {"games", Action::ListMenu},
};

std::vector<std::string> command_words() {
  std::vector<std::string> words;
  for (const Command& c : kCommands) words.emplace_back(c.word);
  return words;
}

// A command line tolvmm cannot take: one line naming what is wrong, one pointing to the help; exit status 2.
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "tolvmm: %s\n%s\n", problem.c_str(), kTryHelp);
  return kExitUsage;
}

// The help of the command named (tolvmm make --help, tolvmm help make); with none, or one tolvmm does not have, the
// whole help.
int print_help(const std::string& command) {
  const std::string help = command_usage(command);
  std::fputs(help.empty() ? usage_text().c_str() : help.c_str(), stdout);
  return 0;
}

}  // namespace

Action action_of(const std::string& command) {
  for (const Command& c : kCommands) {
    if (command == c.word) return c.action;
  }
  return Action::ListRoms;  // not reached: argument_problem() takes only the words above
}

namespace {

// Every option of tolvmm on app, each writing into options; the help's topic and --jobs as given, into their texts.
void declare_options(CLI::App& app, CliOptions& options, std::string& topic, std::string& jobs_text) {
  app.set_version_flag("-V,--version", "tolvmm " TOLVMM_VERSION);
  // --help prints usage_text() or command_usage(), which the README and the man page follow, rather than CLI11's own
  // layout; and argument_problem() words what CLI11 refuses.

  // An option given twice takes its later value, as scripts that add to a base command line expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // The command, and after help the command asked about; argument_problem() checks both.
  app.add_option("command", options.command, "list, menu, check, make, size or help");
  app.add_option("topic", topic, "the command help tells of");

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
  app.add_option("--games", options.games_file, "take the games, their order and titles from FILE")
      ->option_text("FILE");
  app.add_option("--to", options.games_to, "games: write the games file to FILE")->option_text("FILE");
  // Checked by argument_problem(), which words what is wrong with it.
  app.add_option("--jobs", jobs_text, "threads that read games ahead")->option_text("N");
  CartOptions& cart = options.cart;
  app.add_option_function<std::string>(
         "--cart-size",
         [&cart](const std::string& text) {
           if (!parse_cart_size(text, cart.size))
             throw CLI::ValidationError("--cart-size", text + " is no cartridge size (4M, 8M, 16M, 32M, or bytes up "
                                                              "to 33554432)");
         },
         "the cartridge's size (make and size)")
      ->option_text("SIZE");
  app.add_flag("--split", cart.split, "write a set larger than the cartridge as several menu ROMs (make and size)");
  app.add_flag("--save", options.save, "after the action, write the settings back to the file that was read");
  app.add_flag("-q,--quiet", options.quiet, "do not print the log");
  int& progress = options.progress;
  app.add_flag_callback("--progress", [&progress] { progress = 1; },
                        "show the game being worked on, on standard error, even when it is no terminal or with -q")
      ->trigger_on_parse();
  app.add_flag_callback("--no-progress", [&progress] { progress = 0; }, "never show the progress line")
      ->trigger_on_parse();
  app.add_flag("--json", options.json, "print one JSON document of the run (games, totals, result) instead of the log");
}

}  // namespace

bool parse_command_line(int argc, char** argv, CliOptions& options, int& status) {
  CLI::App app{"Tolvane Menu Maker: builds a Game Boy Advance menu ROM of NES games.", "tolvmm"};
  std::string topic, jobs_text;
  declare_options(app, options, topic, jobs_text);

  // Parsed from UTF-8 copies: on Windows, argv cannot spell every file name.
  std::vector<std::string> args = platform::utf8_arguments(argc, argv);
  const std::vector<std::string> given(args.begin() + (args.empty() ? 0 : 1), args.end());
  try {
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
  } catch (const CLI::CallForHelp&) {
    status = print_help(options.command);
    return false;
  } catch (const CLI::CallForVersion& e) {
    status = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    // Whatever CLI11 refuses is named in our words; its own stand only for what those do not foresee.
    const std::string problem = argument_problem(app, given, command_words());
    status = usage_error(problem.empty() ? e.what() : problem);
    return false;
  }
  if (const std::string problem = argument_problem(app, given, command_words()); !problem.empty()) {
    status = usage_error(problem);
    return false;
  }
  if (options.command == kHelpCommand) {
    status = print_help(topic);
    return false;
  }
  // Both would be standard output.
  if (options.command == kGamesCommand && options.json && options.games_to.empty()) {
    status = usage_error("games --json needs --to FILE for the games file");
    return false;
  }
  if (!jobs_text.empty()) parse_jobs(jobs_text, options.jobs);
  return true;
}

}  // namespace tolvmm
