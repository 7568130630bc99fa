// tolvmm: the command line front end, running one of the five actions on the settings of the window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "builder/run_builder.h"
#include "builder/same_file.h"
#include "builder/size_estimate.h"
#include "platform/command_line.h"
#include "platform/file_open.h"
#include "platform/interrupt_cleanup.h"
#include "settings/program_dir.h"
#include "settings/settings_file.h"
#include "ui/log.h"

namespace {

constexpr int kExitUsage = 2;

enum class Action { List, Menu, Check, Make, Size };

const std::map<std::string, Action> kActions = {
    {"list", Action::List}, {"menu", Action::Menu}, {"check", Action::Check},
    {"make", Action::Make}, {"size", Action::Size},
};

// A switch given on the command line: -1 when absent, else 0 or 1.
struct SwitchOption {
  const char* on;
  const char* off;
  bool Settings::*field;
  const char* help;
  int value = -1;
};

// Paths on the command line are taken from the current folder, as a shell user expects.
std::string from_current_dir(const std::string& path) { return platform::absolute_path(path); }

void print_message(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    out += message[i];
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

bool save_log_file(const std::string& path) {
  std::FILE* f = platform::open_file(path, "wb");
  if (f == nullptr) return false;
  const std::string& text = log_text();
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool run_action(Action action, Settings& settings, const std::string& ini_path) {
  switch (action) {
    case Action::List:
      return run_builder(settings, RunMode::ListRoms, ini_path);
    case Action::Menu:
      return run_builder(settings, RunMode::ListMenu, ini_path);
    case Action::Check:
      return run_builder(settings, RunMode::CheckBad, ini_path);
    case Action::Make:
      return run_builder(settings, RunMode::MakeRom, ini_path);
    case Action::Size:
      return estimate_size(settings);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C, a closed terminal or a kill removes the ROM being written, and tolvmm ends with 128 + the signal.
  platform::install_interrupt_cleanup(platform::InterruptEnd::ExitStatus);
  CLI::App app{"Tolvane Menu Maker: builds a Game Boy Advance menu ROM of NES games.", "tolvmm"};
  app.set_version_flag("--version", "tolvmm 1.0.0");
  app.footer(
      "Commands: list (List Roms), menu (List Menu), check (Check Bad), make (Make Rom), size (Check Size).\n"
      "Exit status: 0 when the action succeeded, 1 when it failed, 2 for a usage error, 128 + the signal's number\n"
      "when interrupted.");

  // An option given twice takes its later value, as scripts that add to a base command line expect.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  std::string command;
  app.add_option("command", command, "list, menu, check, make or size")
      ->required()
      ->check(CLI::IsMember({"list", "menu", "check", "make", "size"}));

  std::string ini, roms, emulator, out, vars, splash, log_file;
  app.add_option("--ini", ini, "read FILE instead of tolvmmw.ini beside the program")->option_text("FILE");
  app.add_option("--roms", roms, "the ROM folder (rompath)")->option_text("DIR");
  app.add_option("--emulator", emulator, "the emulator image (tolvane)")->option_text("FILE");
  app.add_option("--out", out, "the menu ROM to write (romfile)")->option_text("FILE");
  app.add_option("--vars", vars, "the variables list (varsfile)")->option_text("FILE");
  app.add_option("--splash", splash, "the splash image (splashfile)")->option_text("FILE");

  SwitchOption switches[] = {
      {"--number", "--no-number", &Settings::number, "number the menu entries (number)"},
      {"--small", "--no-small", &Settings::showsmall, "mark games small enough for multiboot (showsmall)"},
      {"--lookup-names", "--no-lookup-names", &Settings::lookupname, "use the database's names (lookupname)"},
      {"--clean", "--no-clean", &Settings::cleanlist, "strip ( ) and [ ] tags from names (cleanlist)"},
      {"--use-vars", "--no-use-vars", &Settings::usevars, "use the variables list (usevars)"},
      {"--pad", "--no-pad", &Settings::padsize, "pad the ROM to a power of two (padsize)"},
      {"--use-splash", "--no-use-splash", &Settings::usesplash, "put the splash image in the ROM (usesplash)"},
  };
  // Two flags per switch, the one given last winning. (A flag pair with default values, "--x{1},--no-x{0}", would
  // set the switch on every run, over what the settings file says.)
  for (SwitchOption& s : switches) {
    app.add_flag_callback(s.on, [&s] { s.value = 1; }, s.help)->trigger_on_parse();
    app.add_flag_callback(s.off, [&s] { s.value = 0; }, std::string("turn off ") + s.on)->trigger_on_parse();
  }

  app.add_option("--log", log_file, "after the action, save the whole log text to FILE")->option_text("FILE");
  bool save = false, quiet = false;
  app.add_flag("--save", save, "after the action, write the settings back to the file that was read");
  app.add_flag("-q,--quiet", quiet, "do not print the log");

  try {
    // Parsed from UTF-8 copies: on Windows, argv cannot spell every file name.
    std::vector<std::string> args = platform::utf8_arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tolvmm: %s\nRun 'tolvmm --help' for usage.\n", e.what());
    return kExitUsage;
  }

  platform::use_utf8_console();
  if (!quiet) set_log_view({print_message, nullptr});

  const std::string ini_path = ini.empty() ? default_ini_path() : from_current_dir(ini);
  Settings settings;
  startup_settings(settings, ini_path);

  if (!roms.empty()) settings.rompath = from_current_dir(roms);
  if (!emulator.empty()) settings.tolvane = from_current_dir(emulator);
  if (!out.empty()) settings.romfile = from_current_dir(out);
  if (!vars.empty()) settings.varsfile = from_current_dir(vars);
  if (!splash.empty()) settings.splashfile = from_current_dir(splash);
  for (const SwitchOption& s : switches) {
    if (s.value >= 0) settings.*s.field = s.value == 1;
  }

  const bool ok = run_action(kActions.at(command), settings, ini_path);

  int status = ok ? 0 : 1;
  if (!log_file.empty()) {
    // Looked at after the run, when the ROM it wrote exists: the log never replaces it, nor any input.
    const std::string log_path = from_current_dir(log_file);
    if (const char* role = same_file_role(log_path, log_guarded_files(settings, ini_path))) {
      std::fprintf(stderr, "tolvmm: not saving the log to %s, it is %s\n", log_file.c_str(), role);
      status = 1;
    } else if (!save_log_file(log_path)) {
      std::fprintf(stderr, "tolvmm: unable to save the log to %s\n", log_file.c_str());
      status = 1;
    }
  }
  if (save && !save_settings(settings, ini_path)) status = 1;
  return status;
}
