// Order, budget and stop of the game pool: indices and games by atomics, one lock over the bytes in flight.
#include "builder/game_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/cpu_count.h"

namespace tolvmm {

namespace {

constexpr std::size_t kNoSpare = static_cast<std::size_t>(-1);
// A spare serves a reading that needs no less than its room and not much less: one far larger would hold the budget's
// room for bytes that never arrive.
constexpr std::uint64_t kSpareSlack = 64u << 10;
// Spares kept at most, however small: a spare is looked for among them all at each admission.
constexpr std::size_t kMostSpares = 64;
// The part of the budget (one in this many bytes) that spares keep against the games being admitted.
constexpr std::uint64_t kSpareShare = 4;
// The reserve kept for the lowest game not yet admitted is at most this part of the budget (one in this many bytes).
constexpr std::uint64_t kReserveShare = 4;
constexpr std::uint64_t kMostClaim = std::uint64_t{1} << 60;
// The consumer hands its games back once they hold this part of the budget (one in this many bytes), or this many
// buffers.
constexpr std::uint64_t kReturnShare = 32;
constexpr std::size_t kMostReturned = 16;
// Sleeping waiters a hand-back wakes at most, and each woken waiter (or worker making room) after it: the wakes spread
// over the workers instead of all falling to the consumer.
// The claim limit moves on in this many steps over most_ahead.
constexpr std::size_t kClaimSteps = 2;
// A consumer that must sleep for its next game sleeps until this many games from it are ready (fewer at the end), or
// until a reading waits for room: a wake for every game would cost two system calls a game.
constexpr std::size_t kHandOverBatch = 16;
constexpr int kConsumerWakes = 1;
constexpr int kWorkerWakes = 2;

bool spare_fits(std::uint64_t room, std::uint64_t want) { return room >= want && room <= 2 * want + kSpareSlack; }

// A wait that is mostly over in microseconds (the game before has only to finish opening) is spun out this many
// times before the thread sleeps: sleeping and waking it would cost two system calls and more time than the wait.
// With more threads than cores the thread waited for may be the one kept from running: then no thread spins.
constexpr int kSpins = 256;

void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Takes mutex, trying it spins times first: the budget's lock is held for a microsecond or two, and a thread that
// sleeps on it costs itself and the thread that lets it go a system call each, and a wake-up.
void lock_spinning(std::unique_lock<std::mutex>& lock, int spins) {
  for (int i = 0; i < spins; ++i) {
    if (lock.try_lock()) return;
    cpu_pause();
  }
  lock.lock();
}

// Spins while waiting holds, spins times at most; true when it no longer does.
template <typename Waiting>
bool spin_while(int spins, Waiting waiting) {
  for (int i = 0; i < spins; ++i) {
    if (!waiting()) return true;
    cpu_pause();
  }
  return !waiting();
}

}  // namespace

unsigned default_jobs() { return platform::usable_cpus(); }

std::uint64_t budget_for(unsigned workers) {
  // Up to 16 workers the budget and what they hold of their own come to kBeside; more take from the budget.
  constexpr std::uint64_t kMost = std::uint64_t{20} << 20;
  constexpr std::uint64_t kBeside = std::uint64_t{24} << 20;
  constexpr std::uint64_t kPerWorker = std::uint64_t{256} << 10;
  return std::min(kMost, kBeside - std::min(workers, kMostWorkers) * kPerWorker);
}

GamePool::GamePool(std::size_t count, const PoolLimits& limits, OpenGame open)
    : count_(count), limits_(limits), open_(std::move(open)) {
  passed_.assign(count_, 0);
  reserved_.assign(count_, 0);
  packed_reserved_.assign(count_, 0);
  ahead_.assign(count_, 0);
  if (limits_.workers == 0) return;
  ready_.resize(count_);
  ready_state_ = std::make_unique<std::atomic<std::uint8_t>[]>(count_);
  claim_limit_.store(limits_.most_ahead);
  claim_step_ = std::max<std::size_t>(1, limits_.most_ahead / kClaimSteps);
  const std::size_t wanted = std::min<std::size_t>(std::min(limits_.workers, kMostWorkers), count_);
  // A worker per core at most, or none spins (the consumer's thread mostly waits for them).
  spins_ = wanted <= platform::usable_cpus() ? kSpins : 0;
  waiters_.reserve(wanted);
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
    const std::unique_lock<std::mutex> lock = budget_lock();
    stopping_ = true;
    // A waiter spinning sees stopping_; one asleep cannot leave its wait, nor its frame, while the lock is held.
    for (Waiter* waiter : waiters_) {
      if (waiter->asleep) waiter->wake.notify_one();
    }
  }
  claim_limit_.store(static_cast<std::size_t>(-1), std::memory_order_seq_cst);
  { const std::lock_guard<std::mutex> wake_lock(wake_mutex_); }
  claim_wake_.notify_all();
}

std::unique_lock<std::mutex> GamePool::budget_lock() {
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  lock_spinning(lock, spins_);
  return lock;
}

ReadAdmission GamePool::admission_of(std::size_t index) {
  ReadAdmission admission;
  admission.admit = [this, index](const ReadRequest& request, ReadBuffers& buffers) {
    return admit(index, request, buffers);
  };
  admission.release = [this, index](ImageBytes& packed) { release(index, packed); };
  return admission;
}

bool GamePool::take(OpenedGame& game) {
  // The game taken before is let go of now, if its buffer did not come back first.
  if (consumer_held_ > 0) {
    if (threads_.empty()) {
      const std::unique_lock<std::mutex> lock = budget_lock();
      in_flight_ -= consumer_held_;
      consumer_held_ = 0;
    } else {
      returned_bytes_ += consumer_held_;
      consumer_held_ = 0;
      if (returned_bytes_ >= limits_.budget / kReturnShare) hand_back();
    }
  }
  if (threads_.empty()) {
    // No workers: the game is opened here and now, on the consumer's thread. Nothing else is in flight, so its
    // admission never waits; it takes the buffers of the games before it, which keeps their pages in use.
    if (stopping_ || next_take_ >= count_) return false;
    const std::size_t index = next_take_++;
    game = OpenedGame{};
    open_(index, admission_of(index), game);
    const std::unique_lock<std::mutex> lock = budget_lock();
    if (passed_[index] == 0) pass_admission(index);
    consumer_held_ = reserved_[index];
    return true;
  }
  if (stopping_ || next_take_ >= count_) return false;
  const std::size_t index = next_take_;
  // The worker that opened the game publishes it (its bytes and reservation with it) with the release store of its
  // state; no lock is taken for the hand-over.
  std::atomic<std::uint8_t>& state = ready_state_[index];
  const auto waiting = [&] { return state.load(std::memory_order_acquire) == 0; };
  // Its reading may wait for the room of the games given back and not yet handed over: they go first.
  if (waiting() && returned_bytes_ > 0) hand_back();
  if (!spin_while(spins_, waiting)) sleep_for_games(index, false);
  game = std::move(*ready_[index]);
  ready_[index].reset();
  // Its bytes stay counted while the consumer holds them: they come back as a spare (give_back).
  consumer_held_ = reserved_[index];
  ++next_take_;
  // The limit moves on in steps: the workers asleep at it are woken once for several games, not at every take, and
  // the limit's cache line is not pulled from every worker at every take.
  const std::size_t limit = next_take_ + limits_.most_ahead;
  const std::size_t current = claim_limit_.load(std::memory_order_relaxed);
  if (limit > current && limit - current >= claim_step_) {
    claim_limit_.store(limit, std::memory_order_seq_cst);
    if (claim_asleep_.load(std::memory_order_seq_cst) > 0) {
      { const std::lock_guard<std::mutex> wake_lock(wake_mutex_); }
      claim_wake_.notify_all();
    }
  }
  return true;
}

bool GamePool::hand_over_ready() const {
  const std::size_t from = wanted_from_.load(std::memory_order_relaxed);
  const std::size_t end = wanted_end_.load(std::memory_order_relaxed);
  // Looking at every game, the consumer gives up as soon as a reading waits for room.
  if (looking_.load(std::memory_order_seq_cst) && waiting_.load(std::memory_order_seq_cst) > 0) return true;
  if (ready_state_[from].load(std::memory_order_seq_cst) == 0) return false;
  if (waiting_.load(std::memory_order_seq_cst) > 0 || stopping_.load(std::memory_order_seq_cst)) return true;
  for (std::size_t i = from + 1; i < end; ++i) {
    if (ready_state_[i].load(std::memory_order_seq_cst) == 0) return false;
  }
  return true;
}

void GamePool::wake_consumer() {
  { const std::lock_guard<std::mutex> wake_lock(wake_mutex_); }
  if (hand_over_ready()) ready_wake_.notify_one();
}

void GamePool::sleep_for_games(std::size_t index, bool looking) {
  // A batch of games from index (see hand_over_ready): one wake for several, not one for each. The batch ends at the
  // claim limit, which the games beyond wait for.
  std::unique_lock<std::mutex> wake_lock(wake_mutex_);
  wanted_from_.store(index, std::memory_order_relaxed);
  wanted_end_.store(std::min({count_, index + kHandOverBatch, claim_limit_.load(std::memory_order_relaxed)}),
                    std::memory_order_relaxed);
  looking_.store(looking, std::memory_order_seq_cst);
  consumer_asleep_.store(1, std::memory_order_seq_cst);
  ready_wake_.wait(wake_lock, [&] { return hand_over_ready(); });
  consumer_asleep_.store(0, std::memory_order_relaxed);
  looking_.store(false, std::memory_order_relaxed);
}

bool GamePool::look_at_every_game(const std::function<void(const OpenedGame&)>& look) {
  if (threads_.empty() || next_take_ != 0 || count_ > limits_.most_ahead || limits_.images_kept) return false;
  for (std::size_t index = 0; index < count_; ++index) {
    std::atomic<std::uint8_t>& state = ready_state_[index];
    const auto waiting = [&] { return state.load(std::memory_order_acquire) == 0; };
    if (!spin_while(spins_, waiting)) sleep_for_games(index, true);
    if (state.load(std::memory_order_acquire) == 0) return false;
  }
  for (std::size_t index = 0; index < count_; ++index) look(*ready_[index]);
  return true;
}

void GamePool::work() {
  for (;;) {
    if (stopping_.load(std::memory_order_acquire)) return;
    // Each worker takes up the next index by itself: no lock is shared for it.
    const std::size_t index = next_claim_.fetch_add(1, std::memory_order_relaxed);
    if (index >= count_) return;
    // No more than most_ahead games opened ahead of the consumer (stop lifts the limit).
    if (index >= claim_limit_.load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> wake_lock(wake_mutex_);
      claim_asleep_.fetch_add(1, std::memory_order_seq_cst);
      claim_wake_.wait(wake_lock, [&] { return index < claim_limit_.load(std::memory_order_seq_cst); });
      claim_asleep_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (stopping_.load(std::memory_order_acquire)) return;

    auto game = std::make_unique<OpenedGame>();
    open_(index, admission_of(index), *game);

    // An opening that asked for no admission (a game skipped before it was read) lets the games after it be admitted.
    // Only this thread marks its own index, so it can look without the lock. An image the consumer does not use is let
    // go of here, under the same lock.
    const bool unadmitted = passed_[index] == 0;
    const bool image_unused = !limits_.images_kept && game->result == SourceResult::Opened;
    if (unadmitted || image_unused) {
      std::vector<ImageBytes> dropped;
      const std::unique_lock<std::mutex> lock = budget_lock();
      if (unadmitted) pass_admission(index);
      if (image_unused) let_go_image(index, *game, dropped);
      admit_waiters(kWorkerWakes);
    }
    ready_[index] = std::move(game);
    ready_state_[index].store(1, std::memory_order_seq_cst);
    // The consumer is woken by the game that completes its batch (each publisher of one looks, so the last one does).
    if (consumer_asleep_.load(std::memory_order_seq_cst) != 0 && index < wanted_end_.load(std::memory_order_relaxed) &&
        index >= wanted_from_.load(std::memory_order_relaxed)) {
      wake_consumer();
    }
  }
}

bool GamePool::admit(std::size_t index, const ReadRequest& request, ReadBuffers& buffers) {
  // Spares dropped for the room are freed once the lock is let go of.
  std::vector<ImageBytes> dropped;
  std::unique_lock<std::mutex> lock = budget_lock();
  if (stopping_) return false;
  Plan chosen{kNoSpare, kNoSpare};
  largest_asked_ = std::max(largest_asked_, least_bytes(request));
  // The readings before it that wait keep their room: a large game is not passed by every small one after it until
  // the consumer needs it and waits for its whole reading.
  std::uint64_t held_back = 0;
  for (const Waiter* earlier : waiters_) {
    if (earlier->index > index) break;
    held_back = std::min(held_back + least_bytes(earlier->request), limits_.budget + 1);
  }
  if (admissible(index, request, chosen, held_back)) {
    commit(index, chosen, buffers, dropped);
    // Its admission may have moved next_admit_ on to a game that waits.
    admit_waiters(kWorkerWakes);
    return true;
  }
  // The thread that makes room admits this reading in its place; it is mostly done in microseconds (a game written,
  // a member inflated), so the wait is spun out first.
  Waiter waiter{index, request, buffers};
  waiters_.insert(std::upper_bound(waiters_.begin(), waiters_.end(), index,
                                   [](std::size_t at, const Waiter* w) { return at < w->index; }),
                  &waiter);
  waiting_.store(waiters_.size(), std::memory_order_seq_cst);
  lock.unlock();
  // A consumer asleep for a batch may hold what this reading waits for: it takes the games ready instead.
  if (consumer_asleep_.load(std::memory_order_seq_cst) != 0) wake_consumer();
  if (spin_while(spins_, [&] {
        return !waiter.admitted.load(std::memory_order_acquire) && !stopping_.load(std::memory_order_relaxed);
      }) &&
      waiter.admitted.load(std::memory_order_acquire)) {
    // Admitted while spinning: the one who admitted it no longer looks at the waiter once it says so.
    return true;
  }
  lock_spinning(lock, spins_);
  waiter.asleep = true;
  waiter.wake.wait(lock, [&] { return waiter.admitted.load(std::memory_order_relaxed) || stopping_; });
  if (waiter.admitted.load(std::memory_order_relaxed)) {
    // Woken, it wakes the next ones the room admits: the thread that made the room woke only a few. What its room
    // dropped is freed once the lock is let go of.
    admit_waiters(kWorkerWakes);
    lock.unlock();
    return true;
  }
  // Stopped: refused, and no longer waiting.
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
  waiting_.store(waiters_.size(), std::memory_order_seq_cst);
  return false;
}

// Called with the lock held: whether the reading at index can be admitted now, beside held_back bytes kept for the
// readings before it that wait, with the spares it would take.
bool GamePool::admissible(std::size_t index, const ReadRequest& request, Plan& chosen, std::uint64_t held_back) const {
  // The spares left are freed as the room is needed, but for a share of the budget: with a few of all sizes at hand,
  // most games find one that serves them.
  chosen = plan(request);
  const std::uint64_t bytes = limits_.per_game + chosen.image_bytes + chosen.packed_bytes;
  const std::uint64_t taken = (chosen.image_spare != kNoSpare ? chosen.image_bytes : 0) +
                              (chosen.packed_spare != kNoSpare ? chosen.packed_bytes : 0);
  const std::uint64_t kept = std::min(spare_bytes_ - taken, limits_.budget / kSpareShare);
  const std::uint64_t held = in_flight_ + bytes + kept;
  if (index == next_admit_) {
    // The game the others keep their reserve for: one that does not fit even so is read alone, but for the games
    // admitted beyond it, which cannot be let go of before it.
    return held <= limits_.budget || in_flight_ == ahead_bytes_;
  }
  // Any other leaves the reserve free, and the room of the readings before it that wait (held cannot wrap: claims are
  // held to kMostClaim).
  const std::uint64_t reserve = std::min(largest_asked_, limits_.budget / kReserveShare);
  return held_back <= limits_.budget && held <= limits_.budget - held_back &&
         reserve <= limits_.budget - held_back - held;
}

// Called with the lock held: the reading at index admitted with the spares chosen, handed to buffers.
void GamePool::commit(std::size_t index, const Plan& chosen, ReadBuffers& buffers, std::vector<ImageBytes>& dropped) {
  const auto take_spare = [this](std::size_t at, ImageBytes& into) {
    if (at == kNoSpare) return;
    spare_bytes_ -= spares_[at].capacity();
    into = std::move(spares_[at]);
    spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // The later one first, so that the earlier stays where it was.
  const bool image_later =
      chosen.packed_spare == kNoSpare || (chosen.image_spare != kNoSpare && chosen.image_spare > chosen.packed_spare);
  if (image_later) {
    take_spare(chosen.image_spare, buffers.image);
    take_spare(chosen.packed_spare, buffers.packed);
  } else {
    take_spare(chosen.packed_spare, buffers.packed);
    take_spare(chosen.image_spare, buffers.image);
  }
  const std::uint64_t bytes = limits_.per_game + chosen.image_bytes + chosen.packed_bytes;
  in_flight_ += bytes;
  reserved_[index] = bytes;
  packed_reserved_[index] = chosen.packed_bytes;
  if (next_admit_ != index) {
    ahead_[index] = 1;
    ahead_bytes_ += bytes;
  }
  drop_spares(dropped);
  pass_admission(index);
}

// Called with the lock held, after room was let go of or next_admit_ moved on: every waiting reading that can be
// admitted now is, lowest index first, and woken.
void GamePool::admit_waiters(int wakes) {
  if (stopping_) return;
  // The room of the waiters passed over, which those after them leave free.
  std::uint64_t held_back = 0;
  for (std::size_t i = 0; i < waiters_.size() && wakes > 0;) {
    Waiter& waiter = *waiters_[i];
    // A reading needs at least the bytes it asks for: most that cannot fit are passed over without a look at the
    // spares.
    const std::uint64_t least = least_bytes(waiter.request);
    Plan chosen{kNoSpare, kNoSpare};
    if ((waiter.index != next_admit_ && in_flight_ + least + held_back > limits_.budget) ||
        !admissible(waiter.index, waiter.request, chosen, held_back)) {
      held_back = std::min(held_back + least, limits_.budget + 1);
      ++i;
      continue;
    }
    const std::size_t turn = next_admit_;
    // What its room drops is freed by the waiter, on its own thread, not by the one that admits it.
    commit(waiter.index, chosen, waiter.buffers, waiter.dropped);
    waiters_.erase(waiters_.begin() + static_cast<std::ptrdiff_t>(i));
    waiting_.store(waiters_.size(), std::memory_order_seq_cst);
    // Read before the waiter is told: one that spins may return, and its frame go, as soon as it sees admitted; one
    // asleep cannot until this thread lets the lock go.
    const bool asleep = waiter.asleep;
    waiter.admitted.store(true, std::memory_order_release);
    if (asleep) {
      waiter.wake.notify_one();
      --wakes;
    }
    // A waiter passed over may now be the lowest not admitted, which the reserve was kept for.
    if (next_admit_ != turn) {
      i = 0;
      held_back = 0;
    }
  }
}

void GamePool::release(std::size_t index, ImageBytes& packed) {
  std::vector<ImageBytes> dropped;
  const std::unique_lock<std::mutex> lock = budget_lock();
  in_flight_ -= packed_reserved_[index];
  reserved_[index] -= packed_reserved_[index];
  if (ahead_[index] != 0) ahead_bytes_ -= packed_reserved_[index];
  const bool freed = packed_reserved_[index] > 0;
  packed_reserved_[index] = 0;
  keep(packed, dropped);
  if (freed) admit_waiters(kWorkerWakes);
}

void GamePool::let_go_image(std::size_t index, OpenedGame& game, std::vector<ImageBytes>& dropped) {
  const std::uint64_t beyond = reserved_[index] - std::min(reserved_[index], limits_.per_game);
  in_flight_ -= beyond;
  reserved_[index] -= beyond;
  if (ahead_[index] != 0) ahead_bytes_ -= beyond;
  packed_reserved_[index] = 0;
  keep(game.source.member, dropped);
  game.source.member = ImageBytes{};
}

void GamePool::give_back(ImageBytes buffer) {
  if (threads_.empty()) {
    // The next game is opened on this thread at the next take: the buffer is there for it.
    std::vector<ImageBytes> dropped;
    const std::unique_lock<std::mutex> lock = budget_lock();
    in_flight_ -= consumer_held_;
    consumer_held_ = 0;
    keep(buffer, dropped);
    return;
  }
  // The consumer hands games back in batches: one lock and at most one thread woken for several games, which keeps
  // it free for the games themselves (it is the one thread every game goes through). The bytes stay counted until
  // then, and the next take that would wait hands them back first.
  returned_bytes_ += consumer_held_;
  consumer_held_ = 0;
  if (buffer.capacity() > 0) returned_.push_back(std::move(buffer));
  if (returned_bytes_ >= limits_.budget / kReturnShare || returned_.size() >= kMostReturned) hand_back();
}

void GamePool::hand_back() {
  std::vector<ImageBytes> dropped;
  const std::unique_lock<std::mutex> lock = budget_lock();
  in_flight_ -= returned_bytes_;
  returned_bytes_ = 0;
  for (ImageBytes& buffer : returned_) keep(buffer, dropped);
  returned_.clear();
  admit_waiters(kConsumerWakes);
}

std::uint64_t GamePool::least_bytes(const ReadRequest& request) const {
  return limits_.per_game + std::min(request.image, kMostClaim) + std::min(request.packed, kMostClaim);
}

// Called with the lock held.
GamePool::Plan GamePool::plan(const ReadRequest& request) const {
  Plan p{kNoSpare, kNoSpare};
  p.image_spare = best_spare(request.image, kNoSpare);
  p.packed_spare = best_spare(request.packed, p.image_spare);
  // Claims beyond any file are held to a length whose sums cannot wrap: such a game is admitted alone.
  const auto bytes_of = [this](std::size_t spare, std::uint64_t want) {
    return spare != kNoSpare ? spares_[spare].capacity() : std::min(want, kMostClaim);
  };
  p.image_bytes = bytes_of(p.image_spare, request.image);
  p.packed_bytes = bytes_of(p.packed_spare, request.packed);
  return p;
}

// Called with the lock held: the spare with the least room that serves want, other than other; kNoSpare for none.
std::size_t GamePool::best_spare(std::uint64_t want, std::size_t other) const {
  std::size_t best = kNoSpare;
  if (want == 0) return best;
  for (std::size_t i = 0; i < spares_.size(); ++i) {
    if (i == other || !spare_fits(spares_[i].capacity(), want)) continue;
    if (best == kNoSpare || spares_[i].capacity() < spares_[best].capacity()) best = i;
  }
  return best;
}

// Called with the lock held: buffer becomes the newest spare, the oldest making way for it while the budget has no
// room (the one no game has found a use for the longest); one the budget has no room for at all goes to dropped. What
// goes to dropped is for the caller to free once the lock is let go of.
void GamePool::keep(ImageBytes& buffer, std::vector<ImageBytes>& dropped) {
  const std::uint64_t room = buffer.capacity();
  if (room == 0) return;
  buffer.clear();
  spare_bytes_ += room;
  spares_.push_back(std::move(buffer));
  drop_spares(dropped);
}

// Called with the lock held: the oldest spares go to dropped until they fit the budget beside the games in flight.
void GamePool::drop_spares(std::vector<ImageBytes>& dropped) {
  while (!spares_.empty() && (spares_.size() > kMostSpares || in_flight_ + spare_bytes_ > limits_.budget)) {
    spare_bytes_ -= spares_.front().capacity();
    dropped.push_back(std::move(spares_.front()));
    spares_.pop_front();
  }
}

// Called with the lock held. The games admitted beyond next_admit_ that it passes over are no longer ahead of it.
void GamePool::pass_admission(std::size_t index) {
  passed_[index] = 1;
  while (next_admit_ < count_ && passed_[next_admit_] != 0) {
    if (ahead_[next_admit_] != 0) {
      ahead_bytes_ -= reserved_[next_admit_];
      ahead_[next_admit_] = 0;
    }
    ++next_admit_;
  }
}

}  // namespace tolvmm
