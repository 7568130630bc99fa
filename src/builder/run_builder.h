// The single entry of List Roms, List Menu, Check Bad and Make Rom.
#pragma once

#include <string>

#include "builder/run_state.h"

// True when the run reached its end; false when it ended early on a failure it reported in the log, or when Make
// Rom wrote a ROM too large for a cartridge. settings_file names the settings file the front end read (empty: none),
// which Make Rom refuses to overwrite as it refuses to overwrite any other input.
bool run_builder(Settings& settings, RunMode mode, const std::string& settings_file = {});
