// The preparation every game's pass starts with: what its opening said, its mapper, and its database lookups.
#pragma once

#include <string>

#include "builder/reporter.h"
#include "builder/rom_source.h"
#include "builder/run_pass.h"
#include "database/vars_list.h"

namespace tolvmm {

// What the preparation of one game leaves for the pass.
struct PreparedGame {
  std::string display_name;  // the file name, or the database name when lookupname found one
  RomSource source;
  DatabaseEntry entry;
  int mapper = 0;
};

// What every game's pass starts with, on the game the frame opened: what its opening had to say told to the run's
// reporter, its variables looked up (when use_vars and usevars) and its name (when lookupname).
SourceResult prepare_game(const Run& run, VarsList& list, const std::string& name, OpenedGame& opened, bool use_vars,
                          PreparedGame& game);

// The facts of a prepared game for the game_prepared event; title is empty where the pass builds none.
GameFacts facts_of(const std::string& name, const PreparedGame& game, const std::string& title);

}  // namespace tolvmm
