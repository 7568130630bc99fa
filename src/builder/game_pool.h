// The game pool: games opened, read, inflated and checksummed ahead on worker threads, taken in order by one consumer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "builder/deferred_report.h"
#include "builder/rom_source.h"

namespace tolvmm {

// What the opening of one game left: its result, its source (open when it opened), and what it had to say, held for
// the consumer to tell at the game's turn.
struct OpenedGame {
  SourceResult result = SourceResult::Skipped;
  RomSource source;
  DeferredReport report;
};

// Opens the game at index into game; runs on a worker thread, so it touches nothing but its own arguments and what
// no one changes during the walk. admit is handed to open_source.
using OpenGame = std::function<void(std::size_t index, const ReadAdmission& admit, OpenedGame& game)>;

struct PoolLimits {
  // Worker threads; 0 opens each game when it is taken, on the consumer's thread, as a run without a pool does.
  unsigned workers = 0;
  // Bytes of games admitted ahead and not yet taken. A game that does not fit waits until the games before it are
  // taken; one larger than the budget is admitted alone, so the bytes held never pass the budget plus the game the
  // consumer holds, or the one game admitted alone.
  std::uint64_t budget = std::uint64_t{16} << 20;
  // Games opened ahead and not yet taken, whatever their size: a loose game may hold its file open.
  std::size_t most_ahead = 256;
};

// The number of worker threads a run uses unless told otherwise: one per core the process may run on, at least one.
unsigned default_jobs();

// Games 0 to count - 1, opened by open ahead of the consumer and handed to it strictly in index order. Games are
// admitted to their reading in index order too, so a game that waits for room holds back only the games after it.
class GamePool {
 public:
  GamePool(std::size_t count, const PoolLimits& limits, OpenGame open);
  // Stops, waits for the workers and closes every game opened ahead and not taken.
  ~GamePool();
  GamePool(const GamePool&) = delete;
  GamePool& operator=(const GamePool&) = delete;

  // The game of the next index; false when every game has been taken or the pool was stopped. game is overwritten:
  // pass one that holds nothing open.
  bool take(OpenedGame& game);
  // No worker starts another game, and a reading waiting for admission is refused; take then returns false. Called
  // by the consumer (from its own thread).
  void stop();

 private:
  void work();
  bool admit(std::size_t index, std::uint64_t bytes);
  void pass_admission(std::size_t index);
  void wake_next_admission();

  const std::size_t count_;
  const PoolLimits limits_;
  const OpenGame open_;

  // Each wait has a condition of its own, and each is woken only when someone waits on it and it may now hold: a
  // broadcast to every worker at every step costs the consumer more than the workers save it.
  std::mutex mutex_;
  std::condition_variable claim_wake_;     // room for one more game ahead (most_ahead)
  // Only the game at next_admit_ can be admitted: a waiter waits on the entry of its index modulo their number, and
  // only that of next_admit_ is woken (a rare second waiter on the same entry finds its condition false and waits on).
  std::vector<std::condition_variable> admit_wake_;
  std::condition_variable consumer_wake_;  // the game the consumer waits for is ready
  std::size_t claim_waiting_ = 0;
  std::size_t admit_waiting_ = 0;
  bool consumer_waiting_ = false;
  bool stopping_ = false;
  std::size_t next_claim_ = 0;  // the next index a worker takes up
  std::size_t next_take_ = 0;   // the next index the consumer takes
  std::size_t next_admit_ = 0;  // the lowest index not yet past its admission
  std::uint64_t in_flight_ = 0;  // bytes admitted and not yet taken
  std::vector<char> passed_;                          // per index: past its admission (admitted, or opened without)
  std::vector<std::uint64_t> reserved_;               // per index: the bytes it was admitted with
  std::vector<std::unique_ptr<OpenedGame>> ready_;    // per index: opened, not yet taken
  std::vector<std::thread> threads_;
};

}  // namespace tolvmm
