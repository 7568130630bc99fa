// The single entry of every action: List Roms, List Menu, Check Bad, Make Rom and Check Size.
#pragma once

#include <string>

#include "builder/reporter.h"
#include "settings/settings.h"

namespace tolvmm {

// The actions, in the order of the window's buttons. A front end maps its command, button or control to one of these
// through a table of its own; run_action.cpp maps each to its pass.
enum class Action { ListRoms, ListMenu, CheckBad, MakeRom, CheckSize };

struct RunOptions {
  // The settings file the front end read (empty: none), which Make Rom refuses to overwrite as it refuses to overwrite
  // any other input.
  std::string settings_file;
  // Threads that open games ahead of the walk (0: default_jobs()); 1 opens each game at its turn. The log, the events
  // and the ROM are the same whatever it is.
  unsigned jobs = 0;
};

// True when the run reached its end; false when it ended early on a failure it logged, or when Make Rom wrote a ROM too
// large for a cartridge. Everything the run has to say goes to reporter, RunEnded last; settings are only read (what
// the run changes for itself is reported). The run copies settings as it starts, so the reporter may apply each change
// to the very record it was given.
bool run_action(Action action, const Settings& settings, Reporter& reporter, const RunOptions& options = {});

}  // namespace tolvmm
