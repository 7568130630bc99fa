// The Settings defaults, and a change made by a run taken over into a record.
#include "settings/settings.h"

#include "settings/program_dir.h"

namespace tolvmm {

void set_default_settings(Settings& settings) {
  settings = Settings{};
  settings.rompath = program_dir();
}

void set_default_paths_in(Settings& settings, const std::string& folder) {
  const Settings defaults;
  settings.rompath = folder;
  settings.emulator_image = folder + defaults.emulator_image;
  settings.romfile = folder + defaults.romfile;
  settings.varsfile = folder + defaults.varsfile;
  settings.splashfile = folder + defaults.splashfile;
}

void apply_change(Settings& settings, const SettingChange& change) {
  if (change.switch_field != nullptr) settings.*change.switch_field = change.on;
  if (change.path_field != nullptr) settings.*change.path_field = change.value;
}

}  // namespace tolvmm
