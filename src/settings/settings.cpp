// The Settings defaults and the observer that front ends use to follow changes.
#include "settings/settings.h"

#include "settings/program_dir.h"

namespace {

std::function<void(const Settings&)>& observer() {
  static std::function<void(const Settings&)> o;
  return o;
}

}  // namespace

void set_default_settings(Settings& settings) {
  settings = Settings{};
  settings.rompath = program_dir();
}

void settings_changed(const Settings& settings) {
  if (observer()) observer()(settings);
}

void set_settings_observer(std::function<void(const Settings&)> o) { observer() = std::move(o); }
