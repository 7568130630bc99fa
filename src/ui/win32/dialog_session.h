// The Win32 dialog's session adapter: start-up, the actions through the run session, the log text and the settings.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/cartridge.h"
#include "builder/events.h"
#include "platform/log_sink.h"
#include "session/run_session.h"
#include "settings/settings.h"

namespace tolvmm::win32 {

// Posted to the dialog when a run has events waiting: the dialog then calls DialogSession::deliver.
inline constexpr UINT kRunEventsMessage = WM_APP + 1;

// What the session tells the dialog while it works, on the dialog's thread.
struct DialogEvents {
  std::function<void(std::string_view message)> appended;  // the exact log text, piece by piece
  std::function<void()> cleared;
  std::function<void()> settings_changed;  // a run changed a value of the dialog's record
  std::function<void(const std::string& text, const std::string& caption)> warning;
  // How far the run is: games done of total, and the bytes of the menu ROM written so far (Make Rom).
  std::function<void(std::size_t done, std::size_t total, std::uint64_t bytes_written)> progress;
  // The run's work has returned and its thread has ended: always the last event of a run.
  std::function<void()> run_ended;
};

// One per dialog: holds the log text, and runs one action at a time through a RunSession whose wake posts
// kRunEventsMessage to the dialog.
class DialogSession {
 public:
  explicit DialogSession(DialogEvents events);
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  // The window the run's events are posted to.
  void set_window(HWND window) { window_ = window; }
  // Defaults, then the settings file, then rompath made absolute; what start-up has to say goes to the log.
  void start(Settings& settings, const std::string& ini_path);
  // Starts the action of a button of the control template (List Roms, List Menu, Check Bad, Make Rom, Check Size) on
  // a copy of settings, over the games file at games_path when there is one (ui::run_window_action), for the strip's
  // cartridge (Make Rom and Check Size); what the run changes for itself is taken into settings as its events arrive.
  // False (nothing started) for an identifier that names no action or while a run is going.
  bool run(int control_id, Settings& settings, const std::string& ini_path, const std::string& games_path = {},
           const CartOptions& cart = {});
  // Starts the Games list's run (ui::gather_menu_games): its lines in the log, its games into games, which the dialog
  // reads once run_ended has come. False while a run is going.
  bool gather_games(Settings& settings, const std::string& ini_path, std::vector<GameFacts>& games);
  bool running() const { return session_.running(); }
  // Once run_ended has come: whether the run reached its end, and whether Cancel had been asked for.
  bool succeeded() const { return succeeded_; }
  bool cancel_asked() const { return session_.cancel_asked(); }
  // The menu ROMs a split run made (Make Rom) or planned (Check Size); 0 for a run that made one ROM, or none.
  std::size_t parts() const { return parts_; }
  // Asks the run to stop at its next chance (between two games, between two chunks of a copy).
  void cancel() { session_.cancel(); }
  // For the dialog's end: cancels a run that is going, waits for its thread and hands over what it still reported,
  // run_ended last. Nothing when no run is going.
  void finish() { session_.finish(); }
  // On kRunEventsMessage: the events waiting, handed to the dialog in the order the run reported them.
  void deliver() { session_.deliver(); }
  // Writes the settings file; a failure is told through the warning event.
  bool save(const Settings& settings, const std::string& ini_path);

  const std::string& log_text() const { return log_.text(); }
  void append(std::string_view text) { dialog_log_.message(text); }
  void clear_log();

 private:
  // The dialog's thread: start-up and the dialog's own lines, straight into the log.
  class DialogLog : public LogSink {
   public:
    explicit DialogLog(DialogSession& session) : session_(session) {}
    void message(std::string_view text) override;

   private:
    DialogSession& session_;
  };

  void take_event(const Event& event);

  DialogEvents events_;
  LogText log_;
  DialogLog dialog_log_{*this};
  HWND window_ = nullptr;
  Settings* target_ = nullptr;  // the dialog's record, while a run goes on
  bool succeeded_ = false;  // what the run's RunEnded said
  std::size_t parts_ = 0;
  // Last: destroyed first, so that a run still going ends before what it reports to.
  RunSession session_;
};

}  // namespace tolvmm::win32
