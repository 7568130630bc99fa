// The Win32 dialog's calls into the core over its log, its settings observer and its warning hook.
#include "ui/win32/core_calls.h"

#include "builder/run_builder.h"
#include "builder/size_estimate.h"
#include "platform/dialogs.h"
#include "settings/settings_file.h"
#include "ui/control_template.h"
#include "ui/log.h"

namespace tolvmm::win32 {

Core::Core(CoreEvents events) : events_(std::move(events)) {
  set_log_view({[this](std::string_view message) {
                  if (events_.appended) events_.appended(message);
                },
                [this] {
                  if (events_.cleared) events_.cleared();
                }});
  set_settings_observer([this](const Settings& changed) {
    if (&changed == watched_ && events_.settings_changed) events_.settings_changed();
  });
  platform::DialogHooks hooks;
  hooks.warning = [this](const std::string& text, const std::string& caption) {
    if (events_.warning) events_.warning(text, caption);
  };
  platform::set_dialog_hooks(std::move(hooks));
}

Core::~Core() {
  platform::set_dialog_hooks({});
  set_settings_observer(nullptr);
  set_log_view({});
}

void Core::start(Settings& settings, const std::string& ini_path) {
  watched_ = &settings;
  startup_settings(settings, ini_path);
}

bool Core::run(int control_id, Settings& settings, const std::string& ini_path) {
  watched_ = &settings;
  using namespace control_id;
  switch (control_id) {
    case kCheckSize:
      estimate_size(settings);
      return true;
    case kListRoms:
      run_builder(settings, RunMode::ListRoms, ini_path);
      return true;
    case kListMenu:
      run_builder(settings, RunMode::ListMenu, ini_path);
      return true;
    case kCheckBad:
      run_builder(settings, RunMode::CheckBad, ini_path);
      return true;
    case kMakeRom:
      run_builder(settings, RunMode::MakeRom, ini_path);
      return true;
    default:
      return false;
  }
}

bool Core::save(const Settings& settings, const std::string& ini_path) { return save_settings(settings, ini_path); }

const std::string& Core::log_text() const { return ::log_text(); }

void Core::append(std::string_view text) { log_append(text); }

void Core::clear_log() { ::clear_log(); }

}  // namespace tolvmm::win32
