// The run modes and the state of one run of the builder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "builder/menu_writer.h"
#include "database/vars_list.h"
#include "settings/settings.h"

enum class RunMode { ListRoms = 1, ListMenu = 2, CheckBad = 3, MakeRom = 4 };

// A menu holds at most this many games; of a folder with more, the first this many by name are taken.
inline constexpr std::size_t kMaxNames = 4096;

// Reset at the start of each run; nothing of it outlives the run.
struct RunState {
  explicit RunState(Settings& s, RunMode m) : settings(s), mode(m) {}
  Settings& settings;
  RunMode mode;
  std::vector<std::string> names;
  std::size_t index = 0;
  int counter = 1;  // menu numbering
  int alerts = 0;   // bad-ROM alerts
  VarsList vars;
  MenuWriter writer;
  std::string settings_file;  // the settings file the front end read, empty when none; Make Rom never overwrites it
};
