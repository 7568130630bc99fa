// The run session every window shares: one action at a time on a thread of its own, its events carried over to the
// front end's thread through a bounded queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "builder/events.h"
#include "builder/reporter.h"
#include "builder/run_action.h"
#include "settings/settings.h"

namespace tolvmm {

// What the front end gives the session. wake is called on the run's thread when events start to wait (once, until
// deliver takes them over): the front end then has deliver called on its own thread, by a queued call, a posted
// message or a timer. event and finished are called from deliver, so on the front end's thread.
struct SessionCalls {
  std::function<void()> wake;
  // Each event of the run, in the order the run reported it.
  std::function<void(const Event& event)> event;
  // The run's work has returned and its thread has ended: always the last call of a run, after its RunEnded.
  std::function<void()> finished;
};

// One run at a time. The queue is bounded: a run that gets kMaxPending events ahead of the front end waits for it,
// so the log and the progress shown stay close to the run and memory stays bounded however slowly the front end
// paints. The hand-over goes through a standard mutex and the thread is joined, so a thread checker sees every one.
class RunSession {
 public:
  // Events a run may report ahead of the front end before it waits: a few hundred games' worth.
  static constexpr std::size_t kMaxPending = 1024;

  explicit RunSession(SessionCalls calls) : calls_(std::move(calls)) {}
  ~RunSession();  // as finish()
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Runs the action on a copy of settings; false (nothing done) while a run is going.
  bool start(Action action, const Settings& settings, const RunOptions& options);
  // Runs work with the session's reporter; the same rules. An exception out of work ends the run: the session
  // reports why in the log and, when the run had not said so, RunEnded{false}.
  bool start_work(std::function<void(Reporter&)> work);
  // On the front end's thread only.
  bool running() const { return running_; }
  // Asks the run to stop at its next chance (between two games, between two chunks of a copy); it then still reports
  // what it did, "Cancelled" and its end. A run waiting for room goes on at once.
  void cancel();
  bool cancel_asked() const { return cancel_.load(); }
  // For the front end's end: cancels a run that is going, waits for its thread and hands over what it still reported,
  // finished last. Nothing when no run is going.
  void finish();
  // The events waiting, handed to calls.event in order; finished after the last of a run.
  void deliver();

 private:
  class SessionReporter : public Reporter {
   public:
    explicit SessionReporter(RunSession& session) : session_(session) {}
    void report(const Event& event) override;
    bool cancelled() override { return session_.cancel_.load(); }

   private:
    RunSession& session_;
  };

  // An event of the run; none: the work has returned.
  using Queued = std::optional<Event>;
  void post(Queued event);  // the run's thread

  SessionCalls calls_;
  SessionReporter reporter_{*this};
  std::thread thread_;
  bool running_ = false;
  bool ended_ = false;  // the run has reported RunEnded (the run's thread only)
  std::atomic<bool> cancel_{false};
  std::mutex mutex_;
  std::condition_variable space_;
  std::deque<Queued> queue_;
};

}  // namespace tolvmm
