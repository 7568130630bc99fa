// tolvmm: the command line front end, running one of the five actions on the settings of the window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "builder/reporter.h"
#include "builder/run_action.h"
#include "builder/same_file.h"
#include "cli/cli_options.h"
#include "cli/cli_reporter.h"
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
struct Invocation {
  explicit Invocation(const CliOptions& given)
      : options(given), cli_reporter(!given.quiet && !given.json, settings), json_report(given.command, cli_reporter) {}
  Reporter& reporter() { return options.json ? static_cast<Reporter&>(json_report) : cli_reporter; }

  const CliOptions& options;
  std::string ini_path;
  Settings settings;
  CliReporter cli_reporter;
  JsonReport json_report;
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
  // Run with no settings file, the ROM folder and the files are those of the current folder, as a shell user expects
  // (the window keeps to its own folder); each option given still names its own.
  if (!startup_settings(in.settings, in.ini_path, in.reporter())) {
    if (const std::string here = platform::current_folder(); !here.empty()) set_default_paths_in(in.settings, here);
  }
  if (o.progress == 1 || (o.progress == -1 && !o.quiet && !o.json && platform::is_terminal(stderr)))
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
  bool ok = run_action(action, in.settings, in.reporter(), RunOptions{in.ini_path, in.options.jobs});
  // The design finishes a menu ROM of no games and calls it ready to flash; a script must be able to tell it failed.
  if (ok && action == Action::MakeRom && in.cli_reporter.games() == 0) {
    std::fprintf(stderr, "tolvmm: no games in %s\n", path_as_shown(in.settings.rompath).c_str());
    in.json_report.count_as_failed();
    ok = false;
  }
  if (ok && action == Action::MakeRom && !in.options.quiet) in.cli_reporter.report_made_rom();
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
    if (const char* role = log_file_role(log_path, resolve_inputs(in.settings, in.ini_path), in.settings.rompath)) {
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
