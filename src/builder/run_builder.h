// The single entry of List Roms, List Menu, Check Bad and Make Rom.
#pragma once

#include "builder/run_state.h"

// True when the run reached its end; false when it ended early on a failure it reported in the log.
bool run_builder(Settings& settings, RunMode mode);
