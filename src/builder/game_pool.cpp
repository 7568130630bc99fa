// Order, budget and stop of the game pool: one lock over the indices, the bytes in flight and the games ready.
#include "builder/game_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/cpu_count.h"

namespace tolvmm {

unsigned default_jobs() { return platform::usable_cpus(); }

GamePool::GamePool(std::size_t count, const PoolLimits& limits, OpenGame open)
    : count_(count), limits_(limits), open_(std::move(open)) {
  if (limits_.workers == 0) return;
  passed_.assign(count_, 0);
  reserved_.assign(count_, 0);
  ready_.resize(count_);
  const std::size_t wanted = std::min<std::size_t>(limits_.workers, count_);
  admit_wake_ = std::vector<std::condition_variable>(std::max<std::size_t>(wanted, 1));
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads: the ones started do the work (see take for none at all).
      break;
    }
  }
}

GamePool::~GamePool() {
  stop();
  for (std::thread& t : threads_) t.join();
  for (std::unique_ptr<OpenedGame>& game : ready_) {
    if (game) close_source(game->source);
  }
}

void GamePool::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  claim_wake_.notify_all();
  for (std::condition_variable& wake : admit_wake_) wake.notify_all();
  consumer_wake_.notify_all();
}

bool GamePool::take(OpenedGame& game) {
  if (threads_.empty()) {
    // No workers: the game is opened here and now, every reading admitted.
    if (stopping_ || next_take_ >= count_) return false;
    game = OpenedGame{};
    open_(next_take_++, ReadAdmission{}, game);
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (next_take_ >= count_) return false;
  const std::size_t index = next_take_;
  consumer_waiting_ = true;
  consumer_wake_.wait(lock, [&] { return stopping_ || ready_[index] != nullptr; });
  consumer_waiting_ = false;
  if (stopping_) return false;
  game = std::move(*ready_[index]);
  ready_[index].reset();
  in_flight_ -= reserved_[index];
  ++next_take_;
  if (claim_waiting_ > 0) claim_wake_.notify_one();
  if (reserved_[index] > 0) wake_next_admission();
  return true;
}

void GamePool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++claim_waiting_;
    claim_wake_.wait(lock, [&] {
      return stopping_ || next_claim_ >= count_ || next_claim_ < next_take_ + limits_.most_ahead;
    });
    --claim_waiting_;
    if (stopping_ || next_claim_ >= count_) return;
    const std::size_t index = next_claim_++;
    lock.unlock();

    auto game = std::make_unique<OpenedGame>();
    const ReadAdmission admission = [this, index](std::uint64_t bytes) { return admit(index, bytes); };
    open_(index, admission, *game);

    lock.lock();
    // An opening that asked for no admission (a game skipped before it was read) lets the games after it be admitted.
    if (passed_[index] == 0) pass_admission(index);
    ready_[index] = std::move(game);
    if (consumer_waiting_ && index == next_take_) consumer_wake_.notify_one();
  }
}

bool GamePool::admit(std::size_t index, std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++admit_waiting_;
  admit_wake_[index % admit_wake_.size()].wait(lock, [&] {
    return stopping_ || (next_admit_ == index && (in_flight_ + bytes <= limits_.budget || in_flight_ == 0));
  });
  --admit_waiting_;
  if (stopping_) return false;
  in_flight_ += bytes;
  reserved_[index] = bytes;
  pass_admission(index);
  return true;
}

// Called with the lock held.
void GamePool::pass_admission(std::size_t index) {
  passed_[index] = 1;
  while (next_admit_ < count_ && passed_[next_admit_] != 0) ++next_admit_;
  wake_next_admission();
}

// Called with the lock held.
void GamePool::wake_next_admission() {
  if (admit_waiting_ > 0 && next_admit_ < count_) admit_wake_[next_admit_ % admit_wake_.size()].notify_all();
}

}  // namespace tolvmm
