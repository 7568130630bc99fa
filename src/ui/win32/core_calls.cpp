// The Win32 dialog's calls into the core: start-up on the dialog's thread, each action on a thread of its own whose
// events come back to the dialog through a bounded queue and a posted message.
#include "ui/win32/core_calls.h"

#include "builder/run_action.h"
#include "settings/settings_file.h"
#include "ui/action_buttons.h"
#include "ui/win32/desktop.h"

namespace tolvmm::win32 {

Core::~Core() { finish(); }

void Core::DialogLog::message(std::string_view text) {
  core_.log_.message(text);
  if (core_.events_.appended) core_.events_.appended(text);
}

void Core::start(Settings& settings, const std::string& ini_path) {
  tolvmm::startup_settings(settings, ini_path, dialog_log_);
}

bool Core::run(int control_id, Settings& settings, const std::string& ini_path) {
  if (running_) return false;
  const std::optional<Action> action = ui::action_of(control_id);
  if (!action) return false;
  // The run reads its own copy of the record; what it changes comes back as events.
  std::function<bool(tolvmm::Reporter&)> work = [copy = settings, action = *action,
                                                  ini_path](tolvmm::Reporter& reporter) {
    return tolvmm::run_action(action, copy, reporter, RunOptions{ini_path, 0});
  };
  target_ = &settings;
  running_ = true;
  cancel_ = false;
  succeeded_ = false;
  games_ = 0;
  games_found_ = 0;
  bytes_shown_ = 0;
  thread_ = std::thread([this, work = std::move(work)] {
    succeeded_ = work(thread_reporter_);
    post(std::nullopt);
  });
  return true;
}

void Core::cancel() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
  }
  // A run waiting for room goes on at once: it has only its last few events left to report.
  space_.notify_all();
}

void Core::finish() {
  if (!running_) return;
  cancel();
  if (thread_.joinable()) thread_.join();
  deliver();
}

void Core::post(Queued event) {
  bool first = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [&] { return queue_.size() < kMaxPending || cancel_.load(); });
    first = queue_.empty();
    queue_.push_back(std::move(event));
  }
  // One message for each batch: the dialog takes the whole queue over when it comes.
  if (first && window_ != nullptr) ::PostMessageW(window_, kRunEventsMessage, 0, 0);
}

void Core::deliver() {
  std::deque<Queued> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  space_.notify_all();
  for (const Queued& e : batch) dispatch(e);
}

void Core::dispatch(const Queued& queued) {
  if (!queued) {
    // The work has returned: its thread ends at once.
    if (thread_.joinable()) thread_.join();
    running_ = false;
    target_ = nullptr;
    if (events_.run_ended) events_.run_ended();
    return;
  }
  visit_event(
      *queued,
      [&](const LogMessage& e) {
        log_.message(e.text);
        if (events_.appended) events_.appended(e.text);
      },
      [&](const SettingChanged& e) {
        if (target_ != nullptr) tolvmm::apply_change(*target_, e.change);
        if (events_.settings_changed) events_.settings_changed();
      },
      [&](const RunStarted& e) {
        games_ = e.games;
        if (events_.progress) events_.progress(0, games_, 0);
      },
      [&](const GameFound&) {
        // Check Size reports no progress of its own: the games taken up so far stand for it.
        ++games_found_;
        if (games_found_ > 1 && events_.progress) events_.progress(games_found_ - 1, games_, bytes_shown_);
      },
      [&](const Progress& e) {
        bytes_shown_ = e.bytes_written;
        if (events_.progress) events_.progress(e.done, e.total, e.bytes_written);
      },
      [](const GamePrepared&) {}, [](const GameSkipped&) {}, [](const AlertRaised&) {}, [](const SizeReported&) {},
      [](const RomWritten&) {}, [](const FileLeftBehind&) {}, [](const ProblemMet&) {}, [](const RunCancelled&) {},
      [](const RunEnded&) {});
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
