// The Win32 dialog's calls into the core: start-up on the dialog's thread, each action on a thread of its own whose
// events come back to the dialog through a bounded queue and a posted message.
#include "ui/win32/core_calls.h"

#include "builder/run_builder.h"
#include "builder/size_estimate.h"
#include "settings/settings_file.h"
#include "ui/control_template.h"
#include "ui/win32/desktop.h"

namespace tolvmm::win32 {

Core::~Core() { finish(); }

void Core::DialogReporter::message(std::string_view text) {
  core_.log_.message(text);
  if (core_.events_.appended) core_.events_.appended(text);
}

void Core::start(Settings& settings, const std::string& ini_path) {
  tolvmm::startup_settings(settings, ini_path, reporter_);
}

bool Core::run(int control_id, Settings& settings, const std::string& ini_path) {
  using namespace control_id;
  using tolvmm::RunMode;
  if (running_) return false;
  std::function<bool(tolvmm::Reporter&)> work;
  // The run reads its own copy of the record; what it changes comes back as events.
  const auto builder = [&](RunMode mode) {
    return [copy = settings, mode, ini_path](tolvmm::Reporter& reporter) {
      return tolvmm::run_builder(copy, mode, reporter, ini_path);
    };
  };
  switch (control_id) {
    case kCheckSize:
      work = [copy = settings](tolvmm::Reporter& reporter) { return tolvmm::estimate_size(copy, reporter); };
      break;
    case kListRoms:
      work = builder(RunMode::ListRoms);
      break;
    case kListMenu:
      work = builder(RunMode::ListMenu);
      break;
    case kCheckBad:
      work = builder(RunMode::CheckBad);
      break;
    case kMakeRom:
      work = builder(RunMode::MakeRom);
      break;
    default:
      return false;
  }
  target_ = &settings;
  running_ = true;
  cancel_ = false;
  succeeded_ = false;
  games_ = 0;
  games_found_ = 0;
  bytes_shown_ = 0;
  thread_ = std::thread([this, work = std::move(work)] {
    succeeded_ = work(thread_reporter_);
    post({Event::Kind::Ended, {}, {}, 0, 0, 0});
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

void Core::post(Event event) {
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
  std::deque<Event> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  space_.notify_all();
  for (const Event& e : batch) dispatch(e);
}

void Core::dispatch(const Event& e) {
  using Kind = Event::Kind;
  switch (e.kind) {
    case Kind::Message:
      log_.message(e.text);
      if (events_.appended) events_.appended(e.text);
      break;
    case Kind::Change:
      if (target_ != nullptr) tolvmm::apply_change(*target_, e.change);
      if (events_.settings_changed) events_.settings_changed();
      break;
    case Kind::Started:
      games_ = e.total;
      if (events_.progress) events_.progress(0, games_, 0);
      break;
    case Kind::Found:
      // Check Size reports no progress of its own: the games taken up so far stand for it.
      ++games_found_;
      if (games_found_ > 1 && events_.progress) events_.progress(games_found_ - 1, games_, bytes_shown_);
      break;
    case Kind::Progress:
      bytes_shown_ = e.bytes;
      if (events_.progress) events_.progress(e.done, e.total, e.bytes);
      break;
    case Kind::Ended:
      // The work has returned: its thread ends at once.
      if (thread_.joinable()) thread_.join();
      running_ = false;
      target_ = nullptr;
      if (events_.run_ended) events_.run_ended();
      break;
  }
}

void Core::ThreadReporter::message(std::string_view text) {
  core_.post({Event::Kind::Message, std::string(text), {}, 0, 0, 0});
}

void Core::ThreadReporter::setting_changed(const tolvmm::SettingChange& change) {
  core_.post({Event::Kind::Change, {}, change, 0, 0, 0});
}

void Core::ThreadReporter::run_started(std::size_t games, std::size_t) {
  core_.post({Event::Kind::Started, {}, {}, 0, games, 0});
}

void Core::ThreadReporter::game_found(const std::string& file) {
  core_.post({Event::Kind::Found, file, {}, 0, 0, 0});
}

void Core::ThreadReporter::progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  core_.post({Event::Kind::Progress, {}, {}, done, total, bytes_written});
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
