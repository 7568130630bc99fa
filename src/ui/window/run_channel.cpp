// The run's thread, its bounded queue of events and their delivery on the window's thread.
#include "ui/window/run_channel.h"

namespace {

// How often the window takes the queue over while a run goes on: often enough for a smooth log and progress bar.
constexpr int kDeliveryIntervalMs = 10;

}  // namespace

RunChannel::RunChannel(RunEvents events) : events_(std::move(events)) {
  delivery_.setInterval(kDeliveryIntervalMs);
  QObject::connect(&delivery_, &QTimer::timeout, [this] { deliver(); });
}

RunChannel::~RunChannel() { finish(); }

bool RunChannel::start(std::function<void(tolvmm::Reporter&)> work) {
  if (running_) return false;
  running_ = true;
  cancel_ = false;
  thread_ = std::thread([this, work = std::move(work)] {
    work(reporter_);
    post(std::nullopt);
  });
  delivery_.start();
  return true;
}

void RunChannel::cancel() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
  }
  // A run waiting for room goes on at once: it has only its last few events left to report.
  space_.notify_all();
}

void RunChannel::finish() {
  if (!running_) return;
  cancel();
  if (thread_.joinable()) thread_.join();
  deliver();
}

void RunChannel::post(Queued event) {
  std::unique_lock<std::mutex> lock(mutex_);
  space_.wait(lock, [&] { return queue_.size() < kMaxPending || cancel_.load(); });
  queue_.push_back(std::move(event));
}

void RunChannel::deliver() {
  std::deque<Queued> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  space_.notify_all();
  for (const Queued& e : batch) dispatch(e);
}

void RunChannel::dispatch(const Queued& queued) {
  using namespace tolvmm;
  if (!queued) {
    // The work has returned: its thread ends at once.
    if (thread_.joinable()) thread_.join();
    delivery_.stop();
    running_ = false;
    if (events_.finished) events_.finished();
    return;
  }
  visit_event(
      *queued,
      [&](const LogMessage& e) {
        if (events_.message) events_.message(e.text);
      },
      [&](const SettingChanged& e) {
        if (events_.setting_changed) events_.setting_changed(e.change);
      },
      [&](const RunStarted& e) {
        if (events_.run_started) events_.run_started(e.games);
      },
      [&](const GameFound& e) {
        if (events_.game_found) events_.game_found(e.file);
      },
      [&](const Progress& e) {
        if (events_.progress) events_.progress(e.done, e.total, e.bytes_written);
      },
      [](const GamePrepared&) {}, [](const GameSkipped&) {}, [](const AlertRaised&) {}, [](const SizeReported&) {},
      [](const RomWritten&) {}, [](const FileLeftBehind&) {}, [](const ProblemMet&) {}, [](const RunCancelled&) {},
      [](const RunEnded&) {});
}
