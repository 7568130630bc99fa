// The run's files resolved from the program's folder.
#include "settings/run_inputs.h"

#include "settings/program_dir.h"

namespace tolvmm {

RunInputs resolve_inputs(const Settings& settings, const std::string& settings_file) {
  RunInputs inputs;
  inputs.emulator = resolve_path(settings.emulator_image);
  inputs.splash = resolve_path(settings.splashfile);
  inputs.list = resolve_path(settings.varsfile);
  inputs.output = resolve_path(settings.romfile);
  inputs.settings_file = settings_file;
  return inputs;
}

}  // namespace tolvmm
