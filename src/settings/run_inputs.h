// The files a run reads and writes, each configured name resolved once, at the run's start.
#pragma once

#include <string>

#include "settings/settings.h"

namespace tolvmm {

// Every path absolute: a configured name as resolve_path (program_dir.h) finds it, made once so that the builder
// never applies the program-folder rule itself. The ROM folder is rompath, which start-up made absolute and the run
// normalises; the identities the output guard compares are taken from these paths when it looks.
struct RunInputs {
  std::string emulator;       // tolvane
  std::string splash;         // splashfile
  std::string list;           // varsfile
  std::string output;         // romfile
  std::string settings_file;  // the settings file the front end read; empty: none
};

RunInputs resolve_inputs(const Settings& settings, const std::string& settings_file = {});

}  // namespace tolvmm
