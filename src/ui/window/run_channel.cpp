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
    post({Event::Kind::Finished, {}, {}, 0, 0, 0});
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

void RunChannel::post(Event event) {
  std::unique_lock<std::mutex> lock(mutex_);
  space_.wait(lock, [&] { return queue_.size() < kMaxPending || cancel_.load(); });
  queue_.push_back(std::move(event));
}

void RunChannel::deliver() {
  std::deque<Event> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  space_.notify_all();
  for (const Event& e : batch) dispatch(e);
}

void RunChannel::dispatch(const Event& e) {
  using Kind = Event::Kind;
  switch (e.kind) {
    case Kind::Message:
      if (events_.message) events_.message(e.text);
      break;
    case Kind::Change:
      if (events_.setting_changed) events_.setting_changed(e.change);
      break;
    case Kind::Started:
      if (events_.run_started) events_.run_started(e.total);
      break;
    case Kind::Found:
      if (events_.game_found) events_.game_found(e.text);
      break;
    case Kind::Progress:
      if (events_.progress) events_.progress(e.done, e.total, e.bytes);
      break;
    case Kind::Finished:
      // The work has returned: its thread ends at once.
      if (thread_.joinable()) thread_.join();
      delivery_.stop();
      running_ = false;
      if (events_.finished) events_.finished();
      break;
  }
}

void RunChannel::ThreadReporter::message(std::string_view text) {
  channel_.post({Event::Kind::Message, std::string(text), {}, 0, 0, 0});
}

void RunChannel::ThreadReporter::setting_changed(const tolvmm::SettingChange& change) {
  channel_.post({Event::Kind::Change, {}, change, 0, 0, 0});
}

void RunChannel::ThreadReporter::run_started(std::size_t games, std::size_t) {
  channel_.post({Event::Kind::Started, {}, {}, 0, games, 0});
}

void RunChannel::ThreadReporter::game_found(const std::string& file) {
  channel_.post({Event::Kind::Found, file, {}, 0, 0, 0});
}

void RunChannel::ThreadReporter::progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  channel_.post({Event::Kind::Progress, {}, {}, done, total, bytes_written});
}
