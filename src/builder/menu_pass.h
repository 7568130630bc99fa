// The menu pass of List Menu and Make Rom, and the preparation of a game that Check Bad shares.
#pragma once

#include <string>

#include "builder/menu_writer.h"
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

// List Menu logs each title; Make Rom writes each entry into the menu ROM.
class MenuPass : public RunPass {
 public:
  enum class Output { Log, Rom };
  explicit MenuPass(Output output) : output_(output) {}

  bool scans_first() const override { return output_ == Output::Rom; }
  bool start(Run& run) override;
  bool uses_database() const override { return true; }
  bool opens_games() const override { return true; }
  bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) override;
  std::uint64_t bytes_written() const override { return writer_.length; }
  bool end(Run& run) override;
  void abort(Run& run) override;

 private:
  Output output_;
  int counter_ = 1;  // the number of the next entry
  MenuWriter writer_;
};

}  // namespace tolvmm
