// The command line of tolvmm read into one record: the command, the settings file, the values it sets, the outputs.
#pragma once

#include <array>
#include <string>

#include "builder/cartridge.h"
#include "builder/run_action.h"
#include "settings/setting_fields.h"

namespace tolvmm {

struct CliOptions {
  std::string command;   // list, menu, check, make, size or games (help is answered by parse_command_line)
  std::string ini;       // --ini as given; empty: the settings file beside the program
  std::string log_file;  // --log as given; empty: none
  std::string games_file;  // --games as given; empty: every game of the ROM folder
  std::string games_to;    // --to as given (games only); empty: standard output
  // One per path field (kPathFields), as given; empty when not given.
  std::array<std::string, kPathFields.size()> paths;
  // One per switch (kSwitchFields): -1 when not given, else 0 or 1, the flag given last winning.
  std::array<int, kSwitchFields.size()> switches;
  unsigned jobs = 0;  // 0: not given
  CartOptions cart;   // --cart-size and --split
  bool save = false;
  bool quiet = false;
  bool json = false;
  int progress = -1;  // -1: on when standard error is a terminal and the log is printed
};

// Reads argv (as UTF-8) into options; false when the program ends here, with status its exit status: the help
// (--help, help COMMAND) or --version printed (0), or the usage error told on standard error (2).
bool parse_command_line(int argc, char** argv, CliOptions& options, int& status);

// The action of a command that parse_command_line accepted.
Action action_of(const std::string& command);

// games runs List Menu for the games it prepares and writes their games file in place of the log.
inline constexpr const char* kGamesCommand = "games";

}  // namespace tolvmm
