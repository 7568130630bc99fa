// The Win32 dialog's one door to the core: start-up, the actions on a thread of their own, the log text and the settings.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "builder/reporter.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm::win32 {

// Posted to the dialog when a run has events waiting: the dialog then calls Core::deliver.
inline constexpr UINT kRunEventsMessage = WM_APP + 1;

// What the core tells the dialog while it works, on the dialog's thread.
struct CoreEvents {
  std::function<void(std::string_view message)> appended;  // the exact log text, piece by piece
  std::function<void()> cleared;
  std::function<void()> settings_changed;  // a run changed a value of the dialog's record
  std::function<void(const std::string& text, const std::string& caption)> warning;
  // How far the run is: games done of total, and the bytes of the menu ROM written so far (Make Rom).
  std::function<void(std::size_t done, std::size_t total, std::uint64_t bytes_written)> progress;
  // The run's work has returned and its thread has ended: always the last event of a run.
  std::function<void()> run_ended;
};

// One per dialog: holds the log text, and runs one action at a time on a thread of its own. The run's thread reports
// into a bounded queue under a mutex and posts kRunEventsMessage; the dialog's thread takes the queue over. A run
// that gets that far ahead of the dialog waits for it, so the log and the progress shown stay close to the run.
class Core {
 public:
  // Events a run may report ahead of the dialog before it waits: a few hundred games' worth.
  static constexpr std::size_t kMaxPending = 1024;

  explicit Core(CoreEvents events) : events_(std::move(events)) {}
  ~Core();  // as finish()
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // The window the run's events are posted to.
  void set_window(HWND window) { window_ = window; }
  // Defaults, then the settings file, then rompath made absolute; what start-up has to say goes to the log.
  void start(Settings& settings, const std::string& ini_path);
  // Starts the action of a button of the control template (List Roms, List Menu, Check Bad, Make Rom, Check Size) on
  // a copy of settings; what the run changes for itself is taken into settings as its events arrive. False (nothing
  // started) for an identifier that names no action or while a run is going.
  bool run(int control_id, Settings& settings, const std::string& ini_path);
  bool running() const { return running_; }
  // Once run_ended has come: whether the run reached its end, and whether Cancel had been asked for.
  bool succeeded() const { return succeeded_.load(); }
  bool cancel_asked() const { return cancel_.load(); }
  // Asks the run to stop at its next chance (between two games, between two chunks of a copy).
  void cancel();
  // For the dialog's end: cancels a run that is going, waits for its thread and hands over what it still reported,
  // run_ended last. Nothing when no run is going.
  void finish();
  // On kRunEventsMessage: the events waiting, handed to the dialog in the order the run reported them.
  void deliver();
  // Writes the settings file; a failure is told through the warning event.
  bool save(const Settings& settings, const std::string& ini_path);

  const std::string& log_text() const { return log_.text(); }
  void append(std::string_view text) { dialog_log_.message(text); }
  void clear_log();

 private:
  // The dialog's thread: start-up and the dialog's own lines, straight into the log.
  class DialogLog : public tolvmm::LogSink {
   public:
    explicit DialogLog(Core& core) : core_(core) {}
    void message(std::string_view text) override;

   private:
    Core& core_;
  };

  // The run's thread: each event into the queue.
  class ThreadReporter : public tolvmm::Reporter {
   public:
    explicit ThreadReporter(Core& core) : core_(core) {}
    void report(const tolvmm::Event& event) override { core_.post(event); }
    bool cancelled() override { return core_.cancel_.load(); }

   private:
    Core& core_;
  };

  // An event of the run; none: the work has returned.
  using Queued = std::optional<tolvmm::Event>;
  void post(Queued event);  // the run's thread
  void dispatch(const Queued& event);

  CoreEvents events_;
  tolvmm::LogText log_;
  DialogLog dialog_log_{*this};
  ThreadReporter thread_reporter_{*this};
  HWND window_ = nullptr;
  Settings* target_ = nullptr;  // the dialog's record, while a run goes on
  bool running_ = false;
  std::size_t games_ = 0;
  std::size_t games_found_ = 0;
  std::uint64_t bytes_shown_ = 0;
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> succeeded_{false};
  std::mutex mutex_;
  std::condition_variable space_;
  std::deque<Queued> queue_;
};

}  // namespace tolvmm::win32
