// The single entry of List Roms, List Menu, Check Bad and Make Rom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "builder/run_state.h"

// What a run that reached its end counted, for a front end that reports it in its own words (the command line's
// exit status and closing line); none of it is logged.
struct RunSummary {
  int alerts = 0;               // Check Bad: the alerts raised
  std::size_t games = 0;        // Make Rom: the entries written
  std::string rom_path;         // Make Rom: the file written (where a link there led)
  std::uint64_t rom_bytes = 0;  // Make Rom: its length, padding included
};

// True when the run reached its end; false when it ended early on a failure it reported in the log, or when Make
// Rom wrote a ROM too large for a cartridge. settings_file names the settings file the front end read (empty: none),
// which Make Rom refuses to overwrite as it refuses to overwrite any other input. summary, when given, is filled in
// when the run reached its end.
bool run_builder(Settings& settings, RunMode mode, const std::string& settings_file = {},
                 RunSummary* summary = nullptr);
