// The Win32 dialog's calls into the core, with the dialog's reporter: the log grows in the field, changes show at once.
#include "ui/win32/core_calls.h"

#include "builder/run_builder.h"
#include "builder/size_estimate.h"
#include "settings/settings_file.h"
#include "ui/control_template.h"
#include "ui/win32/desktop.h"

namespace tolvmm::win32 {

void Core::DialogReporter::message(std::string_view text) {
  core_.log_.message(text);
  if (core_.events_.appended) core_.events_.appended(text);
}

void Core::DialogReporter::setting_changed(const tolvmm::SettingChange& change) {
  if (core_.running_ == nullptr) return;
  tolvmm::apply_change(*core_.running_, change);
  if (core_.events_.settings_changed) core_.events_.settings_changed();
}

void Core::start(Settings& settings, const std::string& ini_path) {
  tolvmm::startup_settings(settings, ini_path, reporter_);
}

bool Core::run(int control_id, Settings& settings, const std::string& ini_path) {
  using namespace control_id;
  using tolvmm::RunMode;
  running_ = &settings;
  bool known = true;
  switch (control_id) {
    case kCheckSize:
      tolvmm::estimate_size(settings, reporter_);
      break;
    case kListRoms:
      tolvmm::run_builder(settings, RunMode::ListRoms, reporter_, ini_path);
      break;
    case kListMenu:
      tolvmm::run_builder(settings, RunMode::ListMenu, reporter_, ini_path);
      break;
    case kCheckBad:
      tolvmm::run_builder(settings, RunMode::CheckBad, reporter_, ini_path);
      break;
    case kMakeRom:
      tolvmm::run_builder(settings, RunMode::MakeRom, reporter_, ini_path);
      break;
    default:
      known = false;
      break;
  }
  running_ = nullptr;
  return known;
}

bool Core::save(const Settings& settings, const std::string& ini_path) {
  if (tolvmm::save_settings(settings, ini_path)) return true;
  if (events_.warning) events_.warning(tolvmm::kUnableToSaveIni, kErrorCaption);
  return false;
}

void Core::clear_log() {
  log_.clear();
  if (events_.cleared) events_.cleared();
}

}  // namespace tolvmm::win32
