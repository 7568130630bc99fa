// The menu pass of List Menu and Make Rom, and the preparation of a game that Check Bad shares.
#pragma once

#include <string>

#include "builder/rom_source.h"
#include "builder/run_state.h"
#include "database/vars_list.h"

// What the preparation of one game leaves for the pass.
struct PreparedGame {
  std::string display_name;  // the file name, or the database name when lookupname found one
  RomSource source;
  DatabaseEntry entry;
};

// What every game's pass starts with: open it, look up its variables (when use_vars) and its name (when
// lookupname).
SourceResult prepare_game(RunState& run, const std::string& name, bool use_vars, PreparedGame& game);

// The mode steps the run frame calls in List Menu and Make Rom.
bool menu_start(RunState& run);
bool menu_pass(RunState& run, const std::string& name);
bool menu_end(RunState& run);
void menu_abort(RunState& run);
