// The Win32 dialog's one door to the core: start-up, the actions, the log text and the settings file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace tolvmm::win32 {

// What the core tells the dialog while it works, on the dialog's thread.
struct CoreEvents {
  std::function<void(std::string_view message)> appended;  // the exact log text, piece by piece
  std::function<void()> cleared;
  std::function<void()> settings_changed;  // a run changed a value of the dialog's record
  std::function<void(const std::string& text, const std::string& caption)> warning;
};

// One per dialog: holds the log text and routes the core's messages to the events for the session's life.
class Core {
 public:
  explicit Core(CoreEvents events);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Defaults, then the settings file, then rompath made absolute; what start-up has to say goes to the log.
  void start(Settings& settings, const std::string& ini_path);
  // The action of a button of the control template (List Roms, List Menu, Check Bad, Make Rom, Check Size); false
  // for an identifier that names no action.
  bool run(int control_id, Settings& settings, const std::string& ini_path);
  // Writes the settings file; a failure is told through the warning event.
  bool save(const Settings& settings, const std::string& ini_path);

  const std::string& log_text() const;
  void append(std::string_view text);
  void clear_log();

 private:
  CoreEvents events_;
  const Settings* watched_ = nullptr;
};

}  // namespace tolvmm::win32
