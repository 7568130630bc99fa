// The Win32 dialog's session adapter: start-up on the dialog's thread, each action through the run session, whose
// events come back to the dialog by a posted message.
#include "ui/win32/dialog_session.h"

#include <optional>

#include "builder/run_action.h"
#include "settings/settings_file.h"
#include "ui/action_buttons.h"
#include "ui/games_choice.h"
#include "ui/win32/desktop.h"

namespace tolvmm::win32 {

DialogSession::DialogSession(DialogEvents events)
    : events_(std::move(events)),
      session_({// One message for each batch: the dialog takes the whole queue over when it comes.
                [this] {
                  if (window_ != nullptr) ::PostMessageW(window_, kRunEventsMessage, 0, 0);
                },
                [this](const Event& event) { take_event(event); },
                [this] {
                  target_ = nullptr;
                  if (events_.run_ended) events_.run_ended();
                }}) {}

void DialogSession::DialogLog::message(std::string_view text) {
  session_.log_.message(text);
  if (session_.events_.appended) session_.events_.appended(text);
}

void DialogSession::start(Settings& settings, const std::string& ini_path) {
  tolvmm::startup_settings(settings, ini_path, dialog_log_);
}

bool DialogSession::run(int control_id, Settings& settings, const std::string& ini_path,
                        const std::string& games_path, const CartOptions& cart) {
  if (session_.running()) return false;
  const std::optional<Action> action = ui::action_of(control_id);
  if (!action) return false;
  target_ = &settings;
  succeeded_ = false;
  parts_ = 0;
  // The run reads its own copy of the record; what it changes comes back as events.
  return session_.start_work([action = *action, copy = settings, ini_path, games_path, cart](Reporter& reporter) {
    ui::run_window_action(action, copy, reporter, RunOptions{ini_path, 0, cart}, games_path);
  });
}

bool DialogSession::gather_games(Settings& settings, const std::string& ini_path, std::vector<GameFacts>& games) {
  if (session_.running()) return false;
  target_ = &settings;
  succeeded_ = false;
  parts_ = 0;
  games.clear();
  return session_.start_work([copy = settings, ini_path, &games](Reporter& reporter) {
    ui::gather_menu_games(copy, reporter, RunOptions{ini_path, 0}, games);
  });
}

void DialogSession::take_event(const Event& event) {
  visit_event(
      event,
      [&](const LogMessage& e) {
        log_.message(e.text);
        if (events_.appended) events_.appended(e.text);
      },
      [&](const SettingChanged& e) {
        if (target_ != nullptr) tolvmm::apply_change(*target_, e.change);
        if (events_.settings_changed) events_.settings_changed();
      },
      [&](const RunStarted& e) {
        if (events_.progress) events_.progress(0, e.games, 0);
      },
      [&](const Progress& e) {
        if (events_.progress) events_.progress(e.done, e.total, e.bytes_written);
      },
      // The log tells of the rest.
      [](const GameFound&) {}, [](const GamePrepared&) {}, [](const GameSkipped&) {}, [](const AlertRaised&) {},
      [&](const RunEnded& e) { succeeded_ = e.succeeded; },
      // The log has a line for each part; the strip counts them.
      [&](const PartWritten&) { ++parts_; },
      [](const SizeReported&) {}, [](const RomWritten&) {}, [](const FileLeftBehind&) {},
      [](const ProblemMet&) {},
      [](const RunCancelled&) {});
}

bool DialogSession::save(const Settings& settings, const std::string& ini_path) {
  if (tolvmm::save_settings(settings, ini_path)) return true;
  if (events_.warning) events_.warning(tolvmm::kUnableToSaveIni, kErrorCaption);
  return false;
}

void DialogSession::clear_log() {
  log_.clear();
  if (events_.cleared) events_.cleared();
}

}  // namespace tolvmm::win32
