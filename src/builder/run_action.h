// The single entry of every action: List Roms, List Menu, Check Bad, Make Rom and Check Size.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "builder/games_file.h"

#include "builder/cartridge.h"
#include "builder/game_pool.h"
#include "builder/reporter.h"
#include "builder/rom_folder.h"
#include "settings/settings.h"

namespace tolvmm {

// The actions, in the order of the window's buttons. A front end maps its command, button or control to one of these
// through a table of its own; run_action.cpp maps each to its pass.
enum class Action { ListRoms, ListMenu, CheckBad, MakeRom, CheckSize };

struct RunOptions {
  // Spelled RunOptions{settings_file, jobs} where the cartridge is the default one.
  RunOptions(std::string settings_file_ = {}, unsigned jobs_ = 0, CartOptions cart_ = {})
      : settings_file(std::move(settings_file_)), jobs(jobs_), cart(cart_) {}

  // The settings file the front end read (empty: none), which Make Rom refuses to overwrite as it refuses to overwrite
  // any other input.
  std::string settings_file;
  // Threads that open games ahead of the walk (0: default_jobs()); 1 opens each game at its turn. The log, the events
  // and the ROM are the same whatever it is.
  unsigned jobs = 0;
  // The cartridge the menu ROM is for (Make Rom and Check Size), and whether a set larger than it is split.
  CartOptions cart;
  // A worker opens games for every this many games of the run at most (1: as many workers as jobs allow, however few
  // the games, as the tests of the workers' orderings want). The log, the events and the ROM are the same whatever it is.
  std::size_t games_per_worker = kGamesPerWorker;
  // The games file the run takes its games from, and its path as the log names it; nullptr: every game of the ROM
  // folder, by name, as the design has it.
  const std::vector<ListedGame>* games = nullptr;
  std::string games_path{};
  // When given, receives the run's listing of the ROM folder (not listed: the run ended before its scan), so that the
  // guards of what the front end writes after the run need not list and look at the folder again.
  FolderListing* listing = nullptr;
};

// True when the run reached its end; false when it ended early on a failure it logged, or when Make Rom wrote a ROM too
// large for the cartridge. Everything the run has to say goes to reporter, RunEnded last; settings are only read (what
// the run changes for itself is reported). The run copies settings as it starts, so the reporter may apply each change
// to the very record it was given.
bool run_action(Action action, const Settings& settings, Reporter& reporter, const RunOptions& options = {});

}  // namespace tolvmm
