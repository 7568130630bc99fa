// The changes a run makes to its own copy of the settings, each one reported.
#include "builder/reporter.h"

namespace tolvmm {

void change_switch(Settings& run_settings, bool Settings::*field, bool on, Reporter& reporter) {
  if (run_settings.*field == on) return;
  run_settings.*field = on;
  SettingChange change;
  change.switch_field = field;
  change.on = on;
  reporter.setting_changed(change);
}

}  // namespace tolvmm
