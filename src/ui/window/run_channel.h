// A run on a thread of its own: the reporter it reports to, and its events carried over to the window's thread.
#pragma once

#include <QTimer>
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
#include "settings/settings.h"

// What the window hears of a run, on its own thread, in the order the run reported it.
struct RunEvents {
  std::function<void(std::string_view text)> message;
  std::function<void(const tolvmm::SettingChange& change)> setting_changed;
  std::function<void(std::size_t games)> run_started;
  std::function<void(const std::string& file)> game_found;
  std::function<void(std::size_t done, std::size_t total, std::uint64_t bytes_written)> progress;
  // The work has returned and its thread has ended: always the last event of a run.
  std::function<void()> finished;
};

// One run at a time. The run's thread reports into a queue; the window's thread takes the queue over from a timer
// while the run goes on. The queue is bounded: a run that gets that far ahead of the window waits for it, so the log
// and the progress shown stay close to the run and memory stays bounded however slowly the window paints. The
// handover goes through a standard mutex and the thread is joined, so a thread checker sees every hand-over.
class RunChannel {
 public:
  // Events a run may report ahead of the window before it waits: a few hundred games' worth.
  static constexpr std::size_t kMaxPending = 1024;

  explicit RunChannel(RunEvents events);
  ~RunChannel();  // as finish()
  RunChannel(const RunChannel&) = delete;
  RunChannel& operator=(const RunChannel&) = delete;

  bool running() const { return running_; }
  // Runs work on a thread of its own with the channel's reporter; false (nothing done) when a run is going.
  bool start(std::function<void(tolvmm::Reporter&)> work);
  // Asks the run to stop at its next chance (between two games, between two chunks of a copy); it then still reports
  // what it did, "Cancelled" and its end.
  void cancel();
  bool cancel_asked() const { return cancel_.load(); }
  // For the window's end: cancels a run that is going, waits for its thread and hands over what it still reported,
  // finished last. Nothing when no run is going.
  void finish();

 private:
  // The run's side: each event into the queue.
  class ThreadReporter : public tolvmm::Reporter {
   public:
    explicit ThreadReporter(RunChannel& channel) : channel_(channel) {}
    void report(const tolvmm::Event& event) override { channel_.post(event); }
    bool cancelled() override { return channel_.cancel_.load(); }

   private:
    RunChannel& channel_;
  };

  // An event of the run; none: the work has returned.
  using Queued = std::optional<tolvmm::Event>;
  void post(Queued event);  // the run's thread
  void deliver();          // the window's thread
  void dispatch(const Queued& event);

  RunEvents events_;
  ThreadReporter reporter_{*this};
  std::thread thread_;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable space_;
  std::deque<Queued> queue_;
  QTimer delivery_;
};
