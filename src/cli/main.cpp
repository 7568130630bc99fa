// tolvmm: the command line front end, running one of the five actions on the settings of the window.
#include <CLI/CLI.hpp>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "builder/reporter.h"
#include "builder/run_builder.h"
#include "builder/same_file.h"
#include "builder/size_estimate.h"
#include "cli/json_report.h"
#include "cli/progress_line.h"
#include "cli/usage.h"
#include "platform/command_line.h"
#include "platform/crash_report.h"
#include "platform/error_text.h"
#include "platform/file_open.h"
#include "platform/interrupt_cleanup.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "version.h"

using namespace tolvmm;

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitAlerts = 3;  // check found games to look at

enum class Action { List, Menu, Check, Make, Size };

const std::map<std::string, Action> kActions = {
    {"list", Action::List}, {"menu", Action::Menu}, {"check", Action::Check},
    {"make", Action::Make}, {"size", Action::Size},
};

// Paths on the command line are taken from the current folder, as a shell user expects.
std::string from_current_dir(const std::string& path) { return platform::absolute_path(path); }

// Prints a message with plain line ends; false, with errno set, when standard output takes it not whole.
bool print_message(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    out += message[i];
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

// The log printed as it grows (unless quiet) and kept for --log; the changes a run makes go into the record that
// --save writes; when asked, the progress line on standard error. Once standard output fails, nothing more is printed
// and the reason is kept for the end.
class CliReporter : public Reporter {
 public:
  CliReporter(bool print, Settings& settings) : print_(print), settings_(settings) {}
  void message(std::string_view text) override {
    log_.message(text);
    if (!print_ || print_error_ != 0) return;
    // A log line printed on the terminal that shows the progress line goes above it.
    if (progress_ && progress_shares_terminal_) progress_->clear();
    if (!print_message(text)) print_error_ = errno != 0 ? errno : EIO;
    if (progress_ && progress_shares_terminal_) progress_->redraw();
  }
  void setting_changed(const SettingChange& change) override { apply_change(settings_, change); }
  // The reason the log does not give, also when quiet: "tolvmm: cannot read folder /nope/roms: No such file or
  // directory", and for a run that goes on, "tolvmm: warning: cannot open splash image ...".
  void problem(const Problem& problem) override {
    print_error_line(std::string(problem.kind == ProblemKind::Warning ? "warning: " : "") + problem.what + " " +
                     problem.path + ": " + problem.reason);
  }
  void file_left_behind(const std::string& path) override { print_error_line("unable to remove " + path); }
  void run_started(std::size_t games, std::size_t) override {
    progress_total_ = games;
    progress_place_ = 0;
  }
  void game_found(const std::string& file) override {
    if (progress_) progress_->show(++progress_place_, progress_total_, file);
  }
  void run_ended(bool) override {
    if (progress_) progress_->clear();
  }
  void game_prepared(const GameFacts& /*game*/) override { ++games_; }
  void alert(const std::string& /*file*/, AlertKind /*kind*/) override { ++alerts_; }
  void rom_written(const std::string& path, std::uint64_t length) override {
    rom_path_ = path;
    rom_length_ = length;
  }
  const std::string& log_text() const { return log_.text(); }
  // The reason standard output failed, or 0.
  int print_error() const { return print_error_; }

  void show_progress() {
    progress_.emplace(stderr, platform::terminal_columns(stderr));
    progress_shares_terminal_ = platform::is_terminal(stdout) && platform::is_terminal(stderr);
  }

  // The exit status of a run: a check that raised an alert succeeded, but a script must be able to tell.
  int status(Action action, bool ok) const {
    if (!ok) return 1;
    return action == Action::Check && alerts_ > 0 ? kExitAlerts : 0;
  }

  // After a successful make, one line on standard error says where the ROM went, how big it is and what it holds.
  void report_made_rom() const {
    const std::string line = "tolvmm: wrote " + from_current_dir(rom_path_) + ": " + std::to_string(rom_length_) +
                             " bytes, " + std::to_string(games_) + (games_ == 1 ? " game\n" : " games\n");
    std::fputs(line.c_str(), stderr);
  }

 private:
  bool print_;
  Settings& settings_;
  LogText log_;
  int print_error_ = 0;
  std::size_t games_ = 0;  // prepared by List Menu or Make Rom: in a made ROM, its entries
  int alerts_ = 0;
  std::string rom_path_;
  std::uint64_t rom_length_ = 0;
  // "tolvmm: " and text on standard error, above the progress line.
  void print_error_line(const std::string& text) {
    if (progress_) progress_->clear();
    std::fputs(("tolvmm: " + text + "\n").c_str(), stderr);
    if (progress_) progress_->redraw();
  }

  std::optional<ProgressLine> progress_;
  bool progress_shares_terminal_ = false;
  std::size_t progress_total_ = 0;  // the games the run takes up, and the place of the one it is at
  std::size_t progress_place_ = 0;
};

bool save_log_file(const std::string& path, const std::string& text) {
  std::FILE* f = platform::open_file(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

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
  const std::string head = "cannot read settings file " + path + ": ";
  if (!not_regular) return head + std::strerror(error != 0 ? error : EIO);
  std::error_code ec;
  const std::u8string name(path.begin(), path.end());
  return head + (std::filesystem::is_directory(name, ec) ? std::strerror(EISDIR) : "not a regular file");
}

bool run_action(Action action, const Settings& settings, Reporter& reporter, const std::string& ini_path,
                unsigned jobs) {
  switch (action) {
    case Action::List:
      return run_builder(settings, RunMode::ListRoms, reporter, ini_path, jobs);
    case Action::Menu:
      return run_builder(settings, RunMode::ListMenu, reporter, ini_path, jobs);
    case Action::Check:
      return run_builder(settings, RunMode::CheckBad, reporter, ini_path, jobs);
    case Action::Make:
      return run_builder(settings, RunMode::MakeRom, reporter, ini_path, jobs);
    case Action::Size:
      return estimate_size(settings, reporter);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows, a fault of the program's own says so on standard error and ends it with a status of its own.
  platform::install_crash_report("tolvmm");
  // Ctrl+C, a closed terminal or a kill removes the ROM being written, and tolvmm ends with 128 + the signal.
  platform::install_interrupt_cleanup(platform::InterruptEnd::ExitStatus);
  CLI::App app{"Tolvane Menu Maker: builds a Game Boy Advance menu ROM of NES games.", "tolvmm"};
  app.set_version_flag("--version", "tolvmm " TOLVMM_VERSION);
  // --help prints usage_text(), which the README and the man page follow, rather than CLI11's own layout.

  // An option given twice takes its later value, as scripts that add to a base command line expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string command;
  app.add_option("command", command, "list, menu, check, make or size")
      ->required()
      ->check(CLI::IsMember({"list", "menu", "check", "make", "size"}));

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
  unsigned jobs = 0;
  app.add_option("--jobs", jobs, "threads that read games ahead")
      ->option_text("N")
      ->check(CLI::Range(1u, 1024u));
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

  try {
    // Parsed from UTF-8 copies: on Windows, argv cannot spell every file name.
    std::vector<std::string> args = platform::utf8_arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
  } catch (const CLI::CallForHelp&) {
    std::fputs(usage_text(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tolvmm: %s\nRun 'tolvmm --help' for usage.\n", e.what());
    return kExitUsage;
  }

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
  startup_settings(settings, ini_path, reporter);
  if (progress == 1 || (progress == -1 && !quiet && !json && platform::is_terminal(stderr)))
    cli_reporter.show_progress();

  for (std::size_t i = 0; i < kPathFields.size(); ++i) {
    if (!paths[i].empty()) settings.*kPathFields[i].member = from_current_dir(paths[i]);
  }
  for (std::size_t i = 0; i < kSwitchFields.size(); ++i) {
    if (switches[i] >= 0) settings.*kSwitchFields[i].member = switches[i] == 1;
  }

  // The run reads a copy of the record; what it changes comes back through the reporter.
  const Action action = kActions.at(command);
  const bool ok = run_action(action, settings, reporter, ini_path, jobs);
  if (ok && action == Action::Make && !quiet) cli_reporter.report_made_rom();

  int status = cli_reporter.status(action, ok);
  if (json && !json_report.write(stdout)) status = 1;
  if (!log_file.empty()) {
    // Looked at after the run, when the ROM it wrote exists: the log never replaces it, nor any input.
    const std::string log_path = from_current_dir(log_file);
    if (const char* role = same_file_role(log_path, log_guarded_files(settings, ini_path))) {
      std::fprintf(stderr, "tolvmm: not saving the log to %s, it is %s\n", log_file.c_str(), role);
      status = 1;
    } else if (!save_log_file(log_path, cli_reporter.log_text())) {
      std::fprintf(stderr, "tolvmm: unable to save the log to %s\n", log_file.c_str());
      status = 1;
    }
  }
  if (save && !save_settings(settings, ini_path)) {
    const int error = errno;
    const char* key = unstorable_key(settings);
    const std::string reason = key != nullptr ? std::string(key) + " holds a value the file cannot keep"
                                              : platform::error_text(error != 0 ? error : EIO);
    std::fprintf(stderr, "tolvmm: cannot save settings file %s: %s\n", ini_path.c_str(), reason.c_str());
    status = 1;
  }
  // As cat does: output that did not reach its file fails the command, whatever the action did.
  if (cli_reporter.print_error() != 0) {
    std::fprintf(stderr, "tolvmm: cannot write to standard output: %s\n", std::strerror(cli_reporter.print_error()));
    status = 1;
  }
  return status;
}
