// The single entry of List Roms, List Menu, Check Bad and Make Rom.
#pragma once

#include "builder/reporter.h"
#include "settings/settings.h"

enum class RunMode { ListRoms = 1, ListMenu = 2, CheckBad = 3, MakeRom = 4 };

// True when the run reached its end; false when it ended early on a failure it logged. Everything the run has to say
// goes to reporter, run_ended last; settings are only read (what the run changes for itself is reported).
bool run_builder(const Settings& settings, RunMode mode, Reporter& reporter);
