// The run frame's parts: the run a mode works in, and what each mode plugs into the frame.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/cartridge.h"
#include "builder/game_pool.h"
#include "builder/games_file.h"
#include "builder/reporter.h"
#include "builder/rom_folder.h"
#include "database/vars_list.h"
#include "settings/run_inputs.h"
#include "settings/settings.h"

namespace tolvmm {

// One run of the builder. settings starts as the caller's record; the run changes its own copy only (a switch turned
// off, rompath normalised), reporting each change so that the front end can take it over.
struct Run {
  Settings settings;
  Reporter& reporter;
  RunInputs inputs;                // the files of the run, resolved as it starts; Make Rom overwrites none of them
  std::vector<std::string> names;  // the games of the ROM folder, sorted, once the frame has scanned it
  unsigned jobs = 1;               // threads that open games ahead of the walk; 1 opens each at its turn
  CartOptions cart;                // the cartridge the menu ROM is for, and whether Make Rom splits a larger set
  // With a games file: its games (names is then those of them the folder holds, in its order), its path, every game
  // of the folder (what the listed names are looked for in) and the titles it gives.
  const std::vector<ListedGame>* games = nullptr;
  std::string games_path{};
  std::vector<std::string> folder_games{};
  std::unordered_map<std::string, std::string> listed_titles{};
  FolderListing listing{};  // the frame's one listing of the ROM folder, for the guards of the outputs
  std::size_t games_per_worker = kGamesPerWorker;  // a worker for every this many games at most (see RunOptions)
};

// One mode's pass over the ROM folder, holding that mode's state only. The frame calls start, opens the variables list
// when the mode and the switches ask for it (its index then built beside the rest of the run), scans and sorts the
// folder, tells the log whether the list opened, calls before_walk, game for each name and end; abort instead of end
// when the folder cannot be listed or a game fails. Only start may change the switches the list depends on.
class RunPass {
 public:
  virtual ~RunPass() = default;
  // Make Rom must know its games before it opens its output, which may be none of them: the frame then scans first,
  // but what the scan has to say is still logged after the start step's lines, as in every mode.
  virtual bool scans_first() const { return false; }
  // Before the folder scan (or after it, when scans_first); false ends the run.
  virtual bool start(Run& run) = 0;
  // Whether the frame opens the variables list (when lookupname or usevars is on).
  virtual bool uses_database() const = 0;
  // Whether each game is opened (open_source) for the pass: the frame then opens them, ahead when run.jobs > 1.
  virtual bool opens_games() const { return false; }
  // Whether the pass uses the images of the games it opens (beyond their header and first chunk): when not,
  // the frame's workers let each image go as soon as its game is checksummed.
  virtual bool uses_images() const { return true; }
  // The folder could not be listed: the line the log says so with (the frame then reports the problem and aborts).
  virtual void folder_unreadable(Run& run);
  // The folder was listed into run.names: by default "No roms found in dir" when it holds none.
  virtual void folder_scanned(Run& run);
  // After the scan, told whether the list is open; false ends the run (without abort).
  virtual bool before_walk(Run& run, bool list_open) {
    (void)run;
    (void)list_open;
    return true;
  }
  // One name of the folder, and its opening when opens_games (else an empty one); false is a failure that ends the run.
  // The pass tells what the opening had to say (prepare_game) before it logs anything of its own, and leaves the
  // source in opened when done with it: the frame closes it and hands its buffer back to the pool.
  virtual bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) = 0;
  // The bytes of output written so far, for the progress event.
  virtual std::uint64_t bytes_written() const { return 0; }
  virtual bool end(Run& run) = 0;
  virtual void abort(Run& run) { (void)run; }
};

// The frame: the whole run of one pass, as described above; RunEnded is left to the caller (run_action).
bool run_pass(Run& run, RunPass& pass);

}  // namespace tolvmm
