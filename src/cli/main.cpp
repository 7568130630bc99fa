// tolvmm: the command line front end, running one of the five actions on the settings of the window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "builder/games_file.h"
#include "builder/prepared_games.h"
#include "builder/reporter.h"
#include "builder/run_action.h"
#include "builder/same_file.h"
#include "cli/cli_options.h"
#include "cli/cli_reporter.h"
#include "cli/games_command.h"
#include "cli/json_report.h"
#include "platform/command_line.h"
#include "platform/crash_report.h"
#include "platform/error_text.h"
#include "platform/file_open.h"
#include "platform/interrupt_cleanup.h"
#include "platform/path_rules.h"
#include "platform/whole_file.h"
#include "settings/program_dir.h"
#include "settings/run_inputs.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"

namespace tolvmm {

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitAlerts = 3;  // check found games to look at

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

// What one invocation works with once its options are read: the record, the settings file and the reporters.
// games gathers the games its run prepares in place of printing the log.
struct Invocation {
  explicit Invocation(const CliOptions& given)
      : options(given),
        games_command(given.command == kGamesCommand),
        cli_reporter(!given.quiet && !given.json && !games_command, settings),
        json_report(given.command, cli_reporter),
        games_collector(front()) {}
  Reporter& front() { return options.json ? static_cast<Reporter&>(json_report) : cli_reporter; }
  Reporter& reporter() { return games_command ? static_cast<Reporter&>(games_collector) : front(); }

  const CliOptions& options;
  const bool games_command;
  std::string ini_path;
  std::string games_path;                // --games from the current folder; empty: none
  std::vector<ListedGame> listed_games;  // the games file's games, read whole before the run
  Settings settings;
  CliReporter cli_reporter;
  JsonReport json_report;
  PreparedGames games_collector;
  FolderListing folder_listing;  // the run's listing of the ROM folder, for the guards of what is written after it
};

// The settings: the file's (or the defaults), then what the command line sets. False, with status set, when the
// named settings file cannot be used.
bool load(Invocation& in, int& status) {
  const CliOptions& o = in.options;
  in.ini_path = o.ini.empty() ? default_ini_path() : from_current_dir(o.ini);
  // The action runs all the same; only what is kept in that folder is out of reach.
  if (const std::string& problem = program_dir_problem(); !problem.empty())
    std::fprintf(stderr, "tolvmm: %s\n", problem.c_str());
  if (!o.ini.empty()) {
    if (const std::string problem = named_settings_problem(in.ini_path, o.save); !problem.empty()) {
      std::fprintf(stderr, "tolvmm: %s\n", problem.c_str());
      status = kExitUsage;
      return false;
    }
  }
  // Read whole before the run: a games file that cannot be used stops it before anything is done.
  if (!o.games_file.empty()) {
    in.games_path = from_current_dir(o.games_file);
    std::string reason;
    if (!read_games_file(in.games_path, in.listed_games, reason)) {
      std::fprintf(stderr, "tolvmm: cannot read games file %s: %s\n", in.games_path.c_str(), reason.c_str());
      status = kExitUsage;
      return false;
    }
  }
  // Run with no settings file, the ROM folder and the files are those of the current folder, as a shell user expects
  // (the window keeps to its own folder); each option given still names its own.
  if (!startup_settings(in.settings, in.ini_path, in.reporter())) {
    if (const std::string here = platform::current_folder(); !here.empty()) set_default_paths_in(in.settings, here);
  }
  if (o.progress == 1 || (o.progress == -1 && !o.quiet && !o.json && !in.games_command && platform::is_terminal(stderr)))
    in.cli_reporter.show_progress();
  for (std::size_t i = 0; i < kPathFields.size(); ++i) {
    if (!o.paths[i].empty()) in.settings.*kPathFields[i].member = from_current_dir(o.paths[i]);
  }
  for (std::size_t i = 0; i < kSwitchFields.size(); ++i) {
    if (o.switches[i] >= 0) in.settings.*kSwitchFields[i].member = o.switches[i] == 1;
  }
  return true;
}

// The action; the run reads a copy of the record, and what it changes comes back through the reporter.
bool run(Invocation& in, Action action) {
  RunOptions options{in.ini_path, in.options.jobs, in.options.cart};
  options.listing = &in.folder_listing;
  if (!in.games_path.empty()) {
    options.games = &in.listed_games;
    options.games_path = in.games_path;
  }
  bool ok = run_action(action, in.settings, in.reporter(), options);
  // The design finishes a menu ROM of no games and calls it ready to flash; a script must be able to tell it failed.
  if (ok && action == Action::MakeRom && in.cli_reporter.games() == 0) {
    std::fprintf(stderr, "tolvmm: no games in %s\n", path_as_shown(in.settings.rompath).c_str());
    in.json_report.count_as_failed();
    ok = false;
  }
  if (ok && action == Action::MakeRom && !in.options.quiet) in.cli_reporter.report_made_rom();
  if (ok && in.games_command) {
    // Never over an input of the run: the games file it read, the settings file, the ROM, a game, ...
    std::vector<RoleFile> inputs =
        log_guarded_files(resolve_inputs(in.settings, in.ini_path), in.settings.rompath, {}, &in.folder_listing);
    if (!in.games_path.empty()) inputs.push_back(RoleFile{"the games file read", in.games_path});
    const std::string to = in.options.games_to.empty() ? std::string{} : from_current_dir(in.options.games_to);
    if (!write_games_output(to, games_file_text(games_file_lines(in.games_collector.games())), inputs)) {
      in.json_report.count_as_failed();
      ok = false;
    }
  }
  return ok;
}

// After the run: the JSON document, the log saved, the settings saved, and the exit status of it all.
int finish(Invocation& in, Action action, bool ok) {
  const CliOptions& o = in.options;
  int status = !ok ? 1 : action == Action::CheckBad && in.cli_reporter.alerts() > 0 ? kExitAlerts : 0;
  if (o.json && !in.json_report.write(stdout)) status = 1;
  if (!o.log_file.empty()) {
    // Looked at after the run, when the ROM it wrote exists: the log never replaces it, nor any input.
    const std::string log_path = from_current_dir(o.log_file);
    const std::string shown = platform::message_path(log_path);
    // The parts a split wrote are menu ROMs too; those Check Size planned are not written.
    const std::vector<std::string> parts =
        action == Action::MakeRom ? in.cli_reporter.parts_written() : std::vector<std::string>{};
    if (const char* role =
            log_file_role(log_path, resolve_inputs(in.settings, in.ini_path), in.settings.rompath, parts,
                          &in.folder_listing)) {
      std::fprintf(stderr, "tolvmm: not saving the log to %s, it is %s\n", shown.c_str(), role);
      status = 1;
    } else if (!platform::write_whole_file(log_path, in.cli_reporter.log_text(), platform::FileText::bytes)) {
      // Replaced only when complete: on any failure an earlier log stays as it was.
      const int error = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "tolvmm: cannot save the log to %s: %s\n", shown.c_str(),
                   platform::error_text(error).c_str());
      status = 1;
    }
  }
  if (o.save && !save_settings(in.settings, in.ini_path)) {
    const int error = errno;
    const char* key = unstorable_key(in.settings);
    const std::string reason = key != nullptr ? std::string(key) + " holds a value the file cannot keep"
                                              : platform::error_text(error != 0 ? error : EIO);
    std::fprintf(stderr, "tolvmm: cannot save settings file %s: %s\n", platform::message_path(in.ini_path).c_str(),
                 reason.c_str());
    status = 1;
  }
  // As cat does: output that did not reach its file fails the command, whatever the action did.
  if (const int error = in.cli_reporter.print_error(); error != 0) {
    std::fprintf(stderr, "tolvmm: cannot write to standard output: %s\n", std::strerror(error));
    status = 1;
  }
  return status;
}

}  // namespace

}  // namespace tolvmm

int main(int argc, char** argv) {
  using namespace tolvmm;
  // On Windows, a fault of the program's own says so on standard error and ends it with a status of its own.
  platform::install_crash_report("tolvmm");
  // Ctrl+C, a closed terminal or a kill removes the ROM being written, and tolvmm ends with 128 + the signal.
  platform::install_interrupt_cleanup(platform::InterruptEnd::ExitStatus);
  CliOptions options;
  int status = 0;
  if (!parse_command_line(argc, argv, options, status)) return status;
  platform::use_utf8_console();
  Invocation invocation(options);
  if (!load(invocation, status)) return status;
  const Action action = action_of(options.command);
  const bool ok = run(invocation, action);
  return finish(invocation, action, ok);
}
