// The run's thread, its bounded queue of events and their delivery on the front end's thread.
#include "session/run_session.h"

#include <exception>
#include <string>
#include <utility>

namespace tolvmm {

namespace {

// The log line of a run that ended on an exception: a fault of the program, which the run cannot say in its own words.
constexpr const char* kRunFault = "The run stopped on an error of the program: ";

}  // namespace

RunSession::~RunSession() { finish(); }

bool RunSession::start(Action action, const Settings& settings, const RunOptions& options) {
  // The run reads its own copy of the record; what it changes comes back as events.
  return start_work([action, copy = settings, options](Reporter& reporter) {
    run_action(action, copy, reporter, options);
  });
}

bool RunSession::start_work(std::function<void(Reporter&)> work) {
  if (running_) return false;
  running_ = true;
  cancel_ = false;
  ended_ = false;
  thread_ = std::thread([this, work = std::move(work)] {
    try {
      work(reporter_);
    } catch (const std::exception& e) {
      reporter_.report(LogMessage{std::string(kRunFault) + e.what() + "\r\n"});
      if (!ended_) reporter_.report(RunEnded{false});
    } catch (...) {
      reporter_.report(LogMessage{std::string(kRunFault) + "unknown\r\n"});
      if (!ended_) reporter_.report(RunEnded{false});
    }
    post(std::nullopt);
  });
  return true;
}

void RunSession::cancel() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
  }
  space_.notify_all();
}

void RunSession::finish() {
  if (!running_) return;
  cancel();
  if (thread_.joinable()) thread_.join();
  deliver();
}

void RunSession::SessionReporter::report(const Event& event) {
  if (std::holds_alternative<RunEnded>(event)) session_.ended_ = true;
  session_.post(event);
}

void RunSession::post(Queued event) {
  bool first = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [&] { return queue_.size() < kMaxPending || cancel_.load(); });
    first = queue_.empty();
    queue_.push_back(std::move(event));
  }
  // One wake for each batch: the front end takes the whole queue over when it comes.
  if (first && calls_.wake) calls_.wake();
}

void RunSession::deliver() {
  std::deque<Queued> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  space_.notify_all();
  for (const Queued& queued : batch) {
    if (queued) {
      if (calls_.event) calls_.event(*queued);
      continue;
    }
    // The work has returned: its thread ends at once.
    if (thread_.joinable()) thread_.join();
    running_ = false;
    if (calls_.finished) calls_.finished();
  }
}

}  // namespace tolvmm
