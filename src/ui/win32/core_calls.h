// The Win32 dialog's one door to the core: start-up, the actions, the log text and the settings file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "builder/reporter.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm::win32 {


// What the core tells the dialog while it works, on the dialog's thread.
struct CoreEvents {
  std::function<void(std::string_view message)> appended;  // the exact log text, piece by piece
  std::function<void()> cleared;
  std::function<void()> settings_changed;  // a run changed a value of the dialog's record
  std::function<void(const std::string& text, const std::string& caption)> warning;
};

// One per dialog: holds the log text, and is the reporter of every run the dialog starts.
class Core {
 public:
  explicit Core(CoreEvents events) : events_(std::move(events)) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Defaults, then the settings file, then rompath made absolute; what start-up has to say goes to the log.
  void start(Settings& settings, const std::string& ini_path);
  // The action of a button of the control template (List Roms, List Menu, Check Bad, Make Rom, Check Size); false
  // for an identifier that names no action. What the run changes for itself is taken into settings.
  bool run(int control_id, Settings& settings, const std::string& ini_path);
  // Writes the settings file; a failure is told through the warning event.
  bool save(const Settings& settings, const std::string& ini_path);

  const std::string& log_text() const { return log_.text(); }
  void append(std::string_view text) { reporter_.message(text); }
  void clear_log();

 private:
  class DialogReporter : public tolvmm::Reporter {
   public:
    explicit DialogReporter(Core& core) : core_(core) {}
    void message(std::string_view text) override;
    void setting_changed(const tolvmm::SettingChange& change) override;

   private:
    Core& core_;
  };

  CoreEvents events_;
  tolvmm::LogText log_;
  DialogReporter reporter_{*this};
  Settings* running_ = nullptr;
};

}  // namespace tolvmm::win32
