// The single entry of List Roms, List Menu, Check Bad and Make Rom.
#pragma once

#include <string>

#include "builder/cartridge.h"
#include "builder/reporter.h"
#include "settings/settings.h"

namespace tolvmm {

enum class RunMode { ListRoms, ListMenu, CheckBad, MakeRom };

// True when the run reached its end; false when it ended early on a failure it logged, or when Make Rom wrote a ROM too
// large for a cartridge. Everything the run has to say goes to reporter, run_ended last; settings are only read (what
// the run changes for itself is reported). The run copies settings as it starts, so the reporter may apply each change
// to the very record it was given. settings_file names the settings file the front end read (empty: none),
// which Make Rom refuses to overwrite as it refuses to overwrite any other input. jobs is the number of threads that
// open games ahead of the walk (0: default_jobs()); 1 opens each game at its turn. The log, the events and the ROM are
// the same whatever it is. cart is the cartridge Make Rom writes for (menu_parts.h: a split of a larger set).
bool run_builder(const Settings& settings, RunMode mode, Reporter& reporter, const std::string& settings_file = {},
                 unsigned jobs = 0, const CartOptions& cart = {});

}  // namespace tolvmm
