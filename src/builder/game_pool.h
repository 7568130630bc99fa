// The game pool: games opened, read, inflated and checksummed ahead on worker threads, taken in order by one consumer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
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
// no one changes during the walk. admit is handed to open_source: it is empty when the game is opened at its turn.
using OpenGame = std::function<void(std::size_t index, const ReadAdmission& admit, OpenedGame& game)>;

// Worker threads a pool starts at most, however many it is asked for: beyond these the one consumer cannot take games
// any faster, and each worker holds memory of its own (its stack, its heap's small buffers, the archive it reads).
inline constexpr unsigned kMostWorkers = 64;

struct PoolLimits {
  // Worker threads (at most kMostWorkers); 0 opens each game when it is taken, on the consumer's thread, as a run
  // without a pool does, with the buffers of the games given back before it.
  unsigned workers = 0;
  // Bytes held for games: every buffer of a game admitted and not yet let go of by the consumer (its image, the
  // compressed bytes it is inflated from until they are, per_game), and the spare buffers kept for the games after.
  // A game that does not fit waits until the games before it are let go of; one larger than the budget is admitted
  // alone, so the bytes held never pass the budget, or the one game admitted alone and the one the consumer holds.
  // See budget_for for a run's.
  std::uint64_t budget = std::uint64_t{16} << 20;
  // Bytes each admitted game holds besides its buffers (the copies a source keeps of its first bytes).
  std::uint64_t per_game = 0;
  // Games opened ahead and not yet taken, whatever their size: a loose game may hold its file open.
  std::size_t most_ahead = 256;
  // Whether the consumer uses the images: when it does not (a pass that only logs), a worker lets a game's image go
  // as soon as the game is opened and checksummed, its buffer kept for the games after, and only the header
  // and first chunk (per_game) wait for the consumer. The budget then bounds the readings under way, not the games
  // read ahead.
  bool images_kept = true;
};

// The number of worker threads a run uses unless told otherwise: one per core the process may run on, at least one.
unsigned default_jobs();

// A run starts a worker for every this many games at most: for fewer, starting a thread costs more than the games it
// would read (a folder of 161 loose games read in 13.5 ms on 9 workers, 18.8 ms on 15).
inline constexpr std::size_t kGamesPerWorker = 20;

// The budget of a run with this many workers. Besides it, a run holds a few MiB of its own (the program, the list's
// index, the output's buffer), the game the consumer writes, and what each worker holds of its own: the more workers,
// the smaller the budget, so that the whole process stays within the largest game and 32 MiB whatever their number.
std::uint64_t budget_for(unsigned workers);

// Games 0 to count - 1, opened by open ahead of the consumer and handed to it strictly in index order. A game is
// admitted to its reading as soon as its bytes fit, whatever its place; but the games beyond the lowest one not yet
// admitted leave it a reserve (the largest reading asked for so far, within a quarter of the budget), so that a worker
// kept from running holds back no one, and the game the consumer needs next is admitted the moment it asks.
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
  // The image buffer of the game taken last, once the consumer is done with it: the game's bytes are let go of, and
  // the buffer is kept for a later game's reading while the budget has room for it, freed otherwise. Called by the
  // consumer; a game whose buffer does not come back is let go of at the next take. With workers, games are handed
  // back in batches (a thirty-second of the budget, or sixteen buffers), and whatever is held back goes before the
  // consumer waits for its next game.
  void give_back(ImageBytes buffer);
  // No worker starts another game, and a reading waiting for admission is refused; take then returns false. Called
  // by the consumer (from its own thread).
  void stop();
  // Before the first take: waits until every game has been opened and calls look on each, in index order (the games
  // stay in the pool, to be taken as before). False, without a call, when that cannot be: no workers, more games than
  // the pool reads ahead, images kept (their bytes would fill the budget), or a reading that waits for room while the
  // games are waited for (the room may be held by the games opened before it). Called by the consumer.
  bool look_at_every_game(const std::function<void(const OpenedGame&)>& look);

 private:
  // The spares a request would take, and the bytes it would be admitted with.
  struct Plan {
    std::size_t image_spare;
    std::size_t packed_spare;
    std::uint64_t image_bytes = 0;
    std::uint64_t packed_bytes = 0;
  };
  // A reading waiting for its admission, on the stack of the worker that asked: whoever lets room go admits it (its
  // buffers handed to it) and wakes it alone.
  struct Waiter {
    Waiter(std::size_t at, const ReadRequest& asked, ReadBuffers& into) : index(at), request(asked), buffers(into) {}
    std::size_t index;
    const ReadRequest& request;
    ReadBuffers& buffers;
    std::atomic<bool> admitted{false};
    bool asleep = false;  // under the lock: it sleeps on wake, not spinning
    std::condition_variable wake;
    std::vector<ImageBytes> dropped;  // the spares its admission dropped, for it to free

  };

  void work();
  ReadAdmission admission_of(std::size_t index);
  bool admit(std::size_t index, const ReadRequest& request, ReadBuffers& buffers);
  void release(std::size_t index, ImageBytes& packed);
  // Called by the worker that opened the game at index, before it is handed over, with the lock held: whatever it holds
  // beyond per_game (its image, and compressed bytes not yet let go of) is let go of, the buffer kept as a spare.
  void let_go_image(std::size_t index, OpenedGame& game, std::vector<ImageBytes>& dropped);
  bool admissible(std::size_t index, const ReadRequest& request, Plan& chosen, std::uint64_t held_back) const;
  // The bytes a reading is admitted with at the least (without a spare larger than it asks for).
  std::uint64_t least_bytes(const ReadRequest& request) const;
  void commit(std::size_t index, const Plan& chosen, ReadBuffers& buffers, std::vector<ImageBytes>& dropped);
  void admit_waiters(int wakes);
  // Whether the consumer asleep for its batch (wanted_from_ to wanted_end_) is to be woken: the first game is ready,
  // and so are the rest of the batch or a reading waits for room.
  bool hand_over_ready() const;
  void wake_consumer();
  // The consumer asleep until game index is ready with the batch after it, or a reading waits for room (looking: as
  // soon as one does, whether game index is ready or not).
  void sleep_for_games(std::size_t index, bool looking);
  void hand_back();
  std::unique_lock<std::mutex> budget_lock();
  Plan plan(const ReadRequest& request) const;
  std::size_t best_spare(std::uint64_t want, std::size_t other) const;
  void keep(ImageBytes& buffer, std::vector<ImageBytes>& dropped);
  void drop_spares(std::vector<ImageBytes>& dropped);
  void pass_admission(std::size_t index);

  const std::size_t count_;
  const PoolLimits limits_;
  const OpenGame open_;

  // The lock is taken for the budget alone (admission, compressed bytes let go of, buffers given back); indices are
  // taken up and games handed over without it. A reading that must wait is admitted by the thread that makes room for
  // it and woken alone: a broadcast to every waiter at every step costs the consumer more than the workers save it.
  std::mutex mutex_;
  // The readings waiting for admission, lowest index first: each is looked at, in that order, when room is let go of
  // or the lowest index not yet admitted moves on.
  std::vector<Waiter*> waiters_;
  int spins_ = 0;  // how long a short wait is spun out before the thread sleeps
  std::atomic<bool> stopping_{false};
  // The two waits outside the budget's lock (the consumer for its game, a worker for the claim limit) sleep on
  // condition variables under wake_mutex_, not on std::atomic's wait: MinGW's libstdc++ has no futex beneath that wait
  // and can miss a notify, which left a run asleep for good under Wine. A sleeper says so in its counter before it
  // looks at what it waits for the last time, and the thread that changes it looks at the counter after the change
  // (both in one total order), so a notify is never missed and no lock is taken while nobody sleeps.
  std::mutex wake_mutex_;
  std::condition_variable ready_wake_;
  std::condition_variable claim_wake_;
  std::atomic<int> consumer_asleep_{0};
  std::atomic<int> claim_asleep_{0};
  std::atomic<std::size_t> wanted_from_{0};  // the batch the consumer sleeps for, set before it says it sleeps
  std::atomic<std::size_t> wanted_end_{0};
  std::atomic<std::size_t> waiting_{0};  // waiters_.size(), for the consumer's wait
  std::atomic<bool> looking_{false};     // the consumer waits in look_at_every_game
  std::atomic<std::size_t> next_claim_{0};   // the next index a worker takes up
  // The first index not to be taken up yet: next_take_ + most_ahead, less at most claim_step_ - 1.
  std::atomic<std::size_t> claim_limit_{0};
  std::size_t claim_step_ = 1;  // how far the consumer moves claim_limit_ on at once
  std::size_t next_take_ = 0;   // the next index the consumer takes (the consumer's own)
  std::size_t next_admit_ = 0;  // the lowest index not yet past its admission
  std::uint64_t largest_asked_ = 0;  // the most bytes a reading has asked for: the reserve kept for next_admit_
  std::uint64_t in_flight_ = 0;  // bytes admitted and not yet let go of by the consumer
  std::uint64_t consumer_held_ = 0;  // the part of them of the game the consumer took last
  // The consumer's own: games let go of, still counted in in_flight_, and their buffers, not yet handed back.
  std::uint64_t returned_bytes_ = 0;
  std::vector<ImageBytes> returned_;
  // Buffers handed back, oldest first, each empty with its room; spare_bytes_ is their room together. in_flight_ and
  // spare_bytes_ together stay within the budget, but for a game admitted alone.
  std::deque<ImageBytes> spares_;
  std::uint64_t spare_bytes_ = 0;
  std::vector<char> passed_;                          // per index: past its admission (admitted, or opened without)
  std::vector<char> ahead_;                           // per index: admitted beyond next_admit_, not yet passed over
  std::uint64_t ahead_bytes_ = 0;                     // what the games admitted beyond next_admit_ hold
  std::vector<std::uint64_t> reserved_;               // per index: the bytes it was admitted with
  std::vector<std::uint64_t> packed_reserved_;        // per index: the part of them for its compressed bytes
  std::vector<std::unique_ptr<OpenedGame>> ready_;    // per index: opened, not yet taken
  std::unique_ptr<std::atomic<std::uint8_t>[]> ready_state_;  // per index: 1 once ready_ holds the game
  std::vector<std::thread> threads_;
};

}  // namespace tolvmm
