// tolvmm: the command line front end, running one of the five actions on the settings of the window.
#include <CLI/CLI.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include <optional>
#include <string>
#include <system_error>

#include "builder/reporter.h"
#include "builder/run_action.h"
#include "builder/same_file.h"
#include "cli/cli_reporter.h"
#include "cli/json_report.h"
#include "cli/option_errors.h"
#include "cli/usage.h"
#include "platform/command_line.h"
#include "platform/crash_report.h"
#include "platform/error_text.h"
#include "platform/file_open.h"
#include "platform/interrupt_cleanup.h"
#include "platform/whole_file.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "version.h"

using namespace tolvmm;

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitAlerts = 3;  // check found games to look at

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

Action action_of(const std::string& word) {
  for (const Command& c : kCommands) {
    if (word == c.word) return c.action;
  }
  return Action::ListRoms;  // not reached: argument_problem() takes only the words above
}

// Paths on the command line are taken from the current folder, as a shell user expects.
std::string from_current_dir(const std::string& path) { return platform::absolute_path(path); }

// A settings file named with --ini must be a readable file, or missing with --save to create it; a folder, a FIFO or
// a device never is one. Empty when it can be used, else the reason.
std::string named_settings_problem(const std::string& path, bool save) {
  bool not_regular = false;
  errno = 0;
  std::FILE* f = platform::open_regular_file(path, not_regular);
  const int error = errno;
  if (f != nullptr) {
    std::fclose(f);
    return {};
  }
  if (!not_regular && error == ENOENT && save) return {};
  const std::string head = "cannot read settings file " + platform::message_path(path) + ": ";
  if (!not_regular) return head + std::strerror(error != 0 ? error : EIO);
  std::error_code ec;
  const std::u8string name(path.begin(), path.end());
  return head + (std::filesystem::is_directory(name, ec) ? std::strerror(EISDIR) : "not a regular file");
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

int main(int argc, char** argv) {
  // On Windows, a fault of the program's own says so on standard error and ends it with a status of its own.
  platform::install_crash_report("tolvmm");
  // Ctrl+C, a closed terminal or a kill removes the ROM being written, and tolvmm ends with 128 + the signal.
  platform::install_interrupt_cleanup(platform::InterruptEnd::ExitStatus);
  CLI::App app{"Tolvane Menu Maker: builds a Game Boy Advance menu ROM of NES games.", "tolvmm"};
  app.set_version_flag("-V,--version", "tolvmm " TOLVMM_VERSION);
  // --help prints usage_text() or command_usage(), which the README and the man page follow, rather than CLI11's own
  // layout; and argument_problem() words what CLI11 refuses.

  // An option given twice takes its later value, as scripts that add to a base command line expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // The command, and after help the command asked about; argument_problem() checks both.
  std::string command, topic;
  app.add_option("command", command, "list, menu, check, make, size or help");
  app.add_option("topic", topic, "the command help tells of");

  std::string ini, log_file;
  app.add_option("--ini", ini, "read FILE instead of tolvmmw.ini beside the program")->option_text("FILE");
  // One option per path field; empty when not given.
  std::array<std::string, kPathFields.size()> paths;
  for (std::size_t i = 0; i < kPathFields.size(); ++i) {
    const PathField& p = kPathFields[i];
    app.add_option(p.cli_option, paths[i], p.cli_help)->option_text(p.cli_value);
  }

  // Two flags per switch, the one given last winning: -1 when neither is given, else 0 or 1. (A flag pair with
  // default values, "--x{1},--no-x{0}", would set the switch on every run, over what the settings file says.)
  std::array<int, kSwitchFields.size()> switches;
  switches.fill(-1);
  for (std::size_t i = 0; i < kSwitchFields.size(); ++i) {
    const SwitchField& s = kSwitchFields[i];
    int& value = switches[i];
    app.add_flag_callback(s.cli_on, [&value] { value = 1; }, s.cli_help)->trigger_on_parse();
    app.add_flag_callback(s.cli_off, [&value] { value = 0; }, std::string("turn off ") + s.cli_on)->trigger_on_parse();
  }

  app.add_option("--log", log_file, "after the action, save the whole log text to FILE")->option_text("FILE");
  // Checked by argument_problem(), which words what is wrong with it.
  std::string jobs_text;
  app.add_option("--jobs", jobs_text, "threads that read games ahead")->option_text("N");
  bool save = false, quiet = false;
  app.add_flag("--save", save, "after the action, write the settings back to the file that was read");
  app.add_flag("-q,--quiet", quiet, "do not print the log");
  // -1: on when standard error is a terminal and the log is printed; the flag given last wins.
  int progress = -1;
  app.add_flag_callback("--progress", [&progress] { progress = 1; },
                        "show the game being worked on, on standard error, even when it is no terminal or with -q")
      ->trigger_on_parse();
  app.add_flag_callback("--no-progress", [&progress] { progress = 0; }, "never show the progress line")
      ->trigger_on_parse();
  bool json = false;
  app.add_flag("--json", json, "print one JSON document of the run (games, totals, result) instead of the log");

  // Parsed from UTF-8 copies: on Windows, argv cannot spell every file name.
  std::vector<std::string> args = platform::utf8_arguments(argc, argv);
  const std::vector<std::string> given(args.begin() + (args.empty() ? 0 : 1), args.end());
  try {
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
  } catch (const CLI::CallForHelp&) {
    return print_help(command);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Whatever CLI11 refuses is named in our words; its own stand only for what those do not foresee.
    const std::string problem = argument_problem(app, given, command_words());
    return usage_error(problem.empty() ? e.what() : problem);
  }
  if (const std::string problem = argument_problem(app, given, command_words()); !problem.empty())
    return usage_error(problem);
  if (command == kHelpCommand) return print_help(topic);
  unsigned jobs = 0;
  if (!jobs_text.empty()) parse_jobs(jobs_text, jobs);

  platform::use_utf8_console();
  const std::string ini_path = ini.empty() ? default_ini_path() : from_current_dir(ini);
  // The action runs all the same; only what is kept in that folder is out of reach.
  if (const std::string& problem = program_dir_problem(); !problem.empty())
    std::fprintf(stderr, "tolvmm: %s\n", problem.c_str());
  if (!ini.empty()) {
    if (const std::string problem = named_settings_problem(ini_path, save); !problem.empty()) {
      std::fprintf(stderr, "tolvmm: %s\n", problem.c_str());
      return kExitUsage;
    }
  }
  Settings settings;
  CliReporter cli_reporter(!quiet && !json, settings);
  JsonReport json_report(command, cli_reporter);
  Reporter& reporter = json ? static_cast<Reporter&>(json_report) : cli_reporter;
  // Run with no settings file, the ROM folder and the files are those of the current folder, as a shell user expects
  // (the window keeps to its own folder); each option given still names its own.
  if (!startup_settings(settings, ini_path, reporter)) {
    if (const std::string here = platform::current_folder(); !here.empty()) set_default_paths_in(settings, here);
  }
  if (progress == 1 || (progress == -1 && !quiet && !json && platform::is_terminal(stderr)))
    cli_reporter.show_progress();

  for (std::size_t i = 0; i < kPathFields.size(); ++i) {
    if (!paths[i].empty()) settings.*kPathFields[i].member = from_current_dir(paths[i]);
  }
  for (std::size_t i = 0; i < kSwitchFields.size(); ++i) {
    if (switches[i] >= 0) settings.*kSwitchFields[i].member = switches[i] == 1;
  }

  // The run reads a copy of the record; what it changes comes back through the reporter.
  const Action action = action_of(command);
  bool ok = run_action(action, settings, reporter, RunOptions{ini_path, jobs});
  // The design finishes a menu ROM of no games and calls it ready to flash; a script must be able to tell it failed.
  if (ok && action == Action::MakeRom && cli_reporter.games() == 0) {
    std::fprintf(stderr, "tolvmm: no games in %s\n", path_as_shown(settings.rompath).c_str());
    json_report.count_as_failed();
    ok = false;
  }
  if (ok && action == Action::MakeRom && !quiet) cli_reporter.report_made_rom();

  int status = !ok ? 1 : action == Action::CheckBad && cli_reporter.alerts() > 0 ? kExitAlerts : 0;
  if (json && !json_report.write(stdout)) status = 1;
  if (!log_file.empty()) {
    // Looked at after the run, when the ROM it wrote exists: the log never replaces it, nor any input.
    const std::string log_path = from_current_dir(log_file);
    const std::string shown = platform::message_path(log_path);
    if (const char* role = log_file_role(log_path, settings, ini_path)) {
      std::fprintf(stderr, "tolvmm: not saving the log to %s, it is %s\n", shown.c_str(), role);
      status = 1;
    } else if (!platform::write_whole_file(log_path, cli_reporter.log_text(), platform::FileText::bytes)) {
      // Replaced only when complete: on any failure an earlier log stays as it was.
      const int error = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "tolvmm: cannot save the log to %s: %s\n", shown.c_str(),
                   platform::error_text(error).c_str());
      status = 1;
    }
  }
  if (save && !save_settings(settings, ini_path)) {
    const int error = errno;
    const char* key = unstorable_key(settings);
    const std::string reason = key != nullptr ? std::string(key) + " holds a value the file cannot keep"
                                              : platform::error_text(error != 0 ? error : EIO);
    std::fprintf(stderr, "tolvmm: cannot save settings file %s: %s\n", platform::message_path(ini_path).c_str(),
                 reason.c_str());
    status = 1;
  }
  // As cat does: output that did not reach its file fails the command, whatever the action did.
  if (cli_reporter.print_error() != 0) {
    std::fprintf(stderr, "tolvmm: cannot write to standard output: %s\n", std::strerror(cli_reporter.print_error()));
    status = 1;
  }
  return status;
}
