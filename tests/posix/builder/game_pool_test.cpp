// The game pool on its own: strict order, the byte budget, read-ahead, and stopping with games opened ahead.
#include "builder/game_pool.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

// Every allocation of this program of kCountedSize bytes or more is counted, so that a test can see the bytes that
// buffers really hold, wherever they are: with a worker, with the consumer, or kept by the pool. Each test runs in a
// process of its own.
namespace {
constexpr std::size_t kCountedSize = 2048;
std::atomic<std::int64_t> counted_live{0};
std::atomic<std::int64_t> counted_most{0};
std::atomic<std::int64_t> counted_allocations{0};

void count_allocation(void* at) {
  const auto size = static_cast<std::int64_t>(::malloc_usable_size(at));
  if (size < static_cast<std::int64_t>(kCountedSize)) return;
  ++counted_allocations;
  const std::int64_t live = counted_live.fetch_add(size) + size;
  std::int64_t most = counted_most.load();
  while (live > most && !counted_most.compare_exchange_weak(most, live)) {
  }
}

void count_release(void* at) {
  const auto size = static_cast<std::int64_t>(::malloc_usable_size(at));
  if (size >= static_cast<std::int64_t>(kCountedSize)) counted_live.fetch_sub(size);
}
}  // namespace

// Not inlined, so that the compiler sees free given only what malloc gave.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* at = std::malloc(size == 0 ? 1 : size);
  if (at == nullptr) throw std::bad_alloc();
  count_allocation(at);
  return at;
}
[[gnu::noinline]] void operator delete(void* at) noexcept {
  if (at == nullptr) return;
  count_release(at);
  std::free(at);
}
void operator delete(void* at, std::size_t) noexcept { operator delete(at); }
// The other forms take the same way, so that every block is freed as it was taken.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  void* at = std::malloc(size == 0 ? 1 : size);
  if (at != nullptr) count_allocation(at);
  return at;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* at, const std::nothrow_t&) noexcept { operator delete(at); }
void operator delete[](void* at) noexcept { operator delete(at); }
void operator delete[](void* at, std::size_t) noexcept { operator delete(at); }
void operator delete[](void* at, const std::nothrow_t&) noexcept { operator delete(at); }

namespace {

using namespace std::chrono_literals;

// Waits up to ten seconds for done(); a pool that never gets there fails the test instead of hanging it.
template <typename Done>
bool eventually(Done done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

// Asks admit for a reading of an image of n bytes alone.
bool admit_image(const ReadAdmission& admit, std::uint64_t n) {
  ReadBuffers buffers;
  return admit.admit(ReadRequest{n, 0}, buffers);
}

// Bytes of the games admitted and not yet let go of by the consumer: what the pool's budget bounds, plus the one game
// the consumer holds.
struct HeldBytes {
  std::mutex mutex;
  std::uint64_t held = 0;
  std::uint64_t most = 0;
  void add(std::uint64_t n) {
    const std::lock_guard<std::mutex> lock(mutex);
    held += n;
    most = std::max(most, held);
  }
  void remove(std::uint64_t n) {
    const std::lock_guard<std::mutex> lock(mutex);
    held -= n;
  }
};

TEST(GamePoolTest, HandsOutEveryGameInIndexOrderWithWhatItsOpeningSaid) {
  for (const unsigned workers : {0u, 1u, 3u, 8u}) {
    SCOPED_TRACE(workers);
    constexpr std::size_t kGames = 300;
    PoolLimits limits;
    limits.workers = workers;
    // Later games open faster than earlier ones, so that workers finish out of order.
    GamePool pool(kGames, limits, [](std::size_t index, const ReadAdmission& admit, OpenedGame& game) {
      if (index % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300 - index));
      if (admit.admit && !admit_image(admit, index + 1)) return;
      log_message(game.report, "opened %zu\r\n", index);
      game.report.report(GameSkipped{"g" + std::to_string(index), SkipReason::Unreadable});
      game.result = index % 2 == 0 ? SourceResult::Opened : SourceResult::Skipped;
      game.source.crc = static_cast<std::uint32_t>(index);
    });
    fixtures::RecordingReporter reporter;
    std::string expected_log;
    std::vector<std::string> expected_events;
    OpenedGame game;
    for (std::size_t i = 0; i < kGames; ++i) {
      ASSERT_TRUE(pool.take(game)) << i;
      EXPECT_EQ(game.source.crc, i);
      EXPECT_EQ(game.result, i % 2 == 0 ? SourceResult::Opened : SourceResult::Skipped);
      game.report.replay(reporter);
      expected_log += "opened " + std::to_string(i) + "\r\n";
      expected_events.push_back("game_skipped g" + std::to_string(i) + " unreadable");
    }
    EXPECT_FALSE(pool.take(game));
    EXPECT_EQ(reporter.log, expected_log);
    EXPECT_EQ(reporter.events, expected_events);
  }
}

TEST(GamePoolTest, WithoutWorkersEachGameIsOpenedWhenTakenOnTheCallersThread) {
  std::vector<std::thread::id> threads;
  std::size_t opened_before_take = 0;
  GamePool pool(5, PoolLimits{}, [&](std::size_t, const ReadAdmission& admit, OpenedGame&) {
    // Nothing else is in flight: the admission admits at once.
    ReadBuffers buffers;
    EXPECT_TRUE(admit.admit(ReadRequest{100, 0}, buffers));
    threads.push_back(std::this_thread::get_id());
  });
  OpenedGame game;
  for (int i = 0; i < 5; ++i) {
    opened_before_take += threads.size();
    ASSERT_TRUE(pool.take(game));
  }
  EXPECT_EQ(opened_before_take, 0 + 1 + 2 + 3 + 4);
  EXPECT_EQ(threads, std::vector<std::thread::id>(5, std::this_thread::get_id()));
}

TEST(GamePoolTest, TheBytesHeldNeverPassTheBudgetPlusTheGameTheConsumerHolds) {
  struct Case {
    const char* label;
    std::uint64_t budget;
    std::vector<std::uint64_t> sizes;  // repeated over the games
  } cases[] = {
      {"games of a tenth of the budget", 1000, {100}},
      {"mixed sizes", 1000, {10, 600, 30, 999, 1, 400}},
      {"games larger than the budget among small ones", 1000, {5000, 10, 20, 3000, 10}},
      {"every game larger than the budget", 100, {250, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    constexpr std::size_t kGames = 200;
    const auto size_of = [&](std::size_t index) { return c.sizes[index % c.sizes.size()]; };
    HeldBytes bytes;
    std::atomic<int> refused{0};
    PoolLimits limits;
    limits.workers = 8;
    limits.budget = c.budget;
    {
      GamePool pool(kGames, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame& game) {
        if (!admit_image(admit, size_of(index))) {
          ++refused;
          return;
        }
        bytes.add(size_of(index));
        game.source.length = size_of(index);
      });
      OpenedGame game;
      for (std::size_t i = 0; i < kGames; ++i) {
        ASSERT_TRUE(pool.take(game));
        // A slow consumer: the workers run as far ahead as the budget lets them.
        if (i % 20 == 0) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(game.source.length, size_of(i));
        bytes.remove(game.source.length);
      }
    }
    const std::uint64_t largest = *std::max_element(c.sizes.begin(), c.sizes.end());
    EXPECT_LE(bytes.most, std::max(c.budget, largest) + largest);
    EXPECT_EQ(refused, 0);
  }
}

// Each reading holds an image and, as a deflated member does until it is inflated, its compressed bytes; the games are
// larger than the budget's share of each worker. Whatever the buffers' path (handed back by the consumer, kept and
// handed out again, or freed), the bytes they hold never pass the budget and the one larger game.
TEST(GamePoolTest, EveryBufferOfAGameCountsTheCompressedBytesToo) {
  constexpr std::uint64_t kBudget = 48 << 10;
  constexpr std::size_t kGames = 150;
  struct Game {
    std::uint64_t image;
    std::uint64_t packed;  // 0: read straight into the image (a loose game or a stored member)
  };
  const std::vector<Game> games = {{10000, 9000}, {6000, 0}, {12000, 11000}, {8000, 7000}, {9000, 0}, {11000, 9500}};
  std::uint64_t largest = 0;
  for (const Game& g : games) largest = std::max(largest, g.image + g.packed);
  // Smaller than a buffer of whole pages, so that every one is counted here.
  ASSERT_LT(largest, kPageBufferMin);
  const auto game_of = [&](std::size_t index) { return games[index % games.size()]; };
  const auto fill = [](ImageBytes& buffer, std::uint64_t size, std::size_t index) {
    buffer.resize(static_cast<std::size_t>(size));
    std::memset(buffer.data(), static_cast<int>(index & 0xFF), buffer.size());
  };
  // Without workers each game is read on the consumer's thread at its turn, into the buffers given back before it.
  for (const unsigned workers : {8u, 0u}) {
    SCOPED_TRACE(workers == 0 ? "without workers" : "with workers");
    const std::int64_t before = counted_live.load();
    counted_most = before;
    const std::int64_t allocations_before = counted_allocations.load();
    {
      PoolLimits limits;
      limits.workers = workers;
      limits.budget = kBudget;
      GamePool pool(kGames, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame& game) {
        const Game g = game_of(index);
        ReadBuffers buffers;
        if (!admit.admit(ReadRequest{g.image, g.packed}, buffers)) return;
        if (g.packed > 0) {
          fill(buffers.packed, g.packed, index);
          // Inflating takes a while: the other workers read on meanwhile.
          if (workers > 0) std::this_thread::sleep_for(3ms);
          fill(buffers.image, g.image, index);
          admit.release(buffers.packed);
        } else {
          fill(buffers.image, g.image, index);
        }
        game.source.member = std::move(buffers.image);
        game.result = SourceResult::Opened;
      });
      OpenedGame game;
      for (std::size_t i = 0; i < kGames; ++i) {
        ASSERT_TRUE(pool.take(game));
        ASSERT_EQ(game.source.member.size(), game_of(i).image);
        EXPECT_EQ(game.source.member.front(), static_cast<unsigned char>(i & 0xFF));
        // A slow consumer: the workers run as far ahead as the budget lets them.
        if (workers > 0 && i % 20 == 0) std::this_thread::sleep_for(1ms);
        pool.give_back(std::move(game.source.member));
        close_source(game.source);
      }
    }
    const std::int64_t most = counted_most.load() - before;
    EXPECT_LE(most, static_cast<std::int64_t>(kBudget + largest));
    // The buffers of games written serve the readings after: without them each game would make one or two.
    EXPECT_LT(counted_allocations.load() - allocations_before, static_cast<std::int64_t>(kGames));
  }
}

TEST(GamePoolTest, ReadsAheadAsFarAsTheBudgetAllowsAndNoFurther) {
  std::atomic<std::size_t> admitted{0};
  PoolLimits limits;
  limits.workers = 8;
  limits.budget = 35;
  GamePool pool(50, limits, [&](std::size_t, const ReadAdmission& admit, OpenedGame&) {
    if (admit_image(admit, 10)) ++admitted;
  });
  // Three games of ten fit in 35 bytes; the fourth waits until the consumer lets one go: its bytes count while it
  // holds the game.
  ASSERT_TRUE(eventually([&] { return admitted >= 3; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(admitted, 3u);
  OpenedGame game;
  ASSERT_TRUE(pool.take(game));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(admitted, 3u);
  pool.give_back(std::move(game.source.member));
  ASSERT_TRUE(eventually([&] { return admitted >= 4; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(admitted, 4u);
}

// A pass that does not use the images has each let go of as soon as its game is opened: the budget then bounds the
// readings under way, not the games read ahead; the consumer still gets what the opening found, and the buffers let go
// of serve the readings after.
TEST(GamePoolTest, ImagesTheConsumerDoesNotUseAreLetGoOfBeforeTheirGamesAreHandedOver) {
  constexpr std::uint64_t kImage = 10000;
  constexpr std::size_t kGames = 40;
  struct Case {
    const char* label;
    bool images_kept;
    std::size_t opened_ahead;  // with a consumer that takes nothing yet
  } cases[] = {{"images kept", true, 3}, {"images let go", false, kGames}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::int64_t allocations_before = counted_allocations.load();
    const std::int64_t live_before = counted_live.load();
    counted_most = live_before;
    std::atomic<std::size_t> opened{0};
    PoolLimits limits;
    limits.workers = 8;
    limits.budget = 35000;
    limits.images_kept = c.images_kept;
    {
      GamePool pool(kGames, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame& game) {
        ReadBuffers buffers;
        if (!admit.admit(ReadRequest{kImage, 0}, buffers)) return;
        buffers.image.resize(kImage);
        std::memset(buffers.image.data(), static_cast<int>(index), kImage);
        game.source.member = std::move(buffers.image);
        game.source.crc = static_cast<std::uint32_t>(index);
        game.source.length = kImage;
        game.result = SourceResult::Opened;
        ++opened;
      });
      ASSERT_TRUE(eventually([&] { return opened >= c.opened_ahead; }));
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(opened, c.opened_ahead);
      OpenedGame game;
      for (std::size_t i = 0; i < kGames; ++i) {
        ASSERT_TRUE(pool.take(game));
        EXPECT_EQ(game.source.crc, i);
        EXPECT_EQ(game.source.length, kImage);
        EXPECT_EQ(game.source.member.size(), c.images_kept ? kImage : 0);
        pool.give_back(std::move(game.source.member));
        close_source(game.source);
      }
      EXPECT_FALSE(pool.take(game));
    }
    // Three images fit in the budget at once: never more were held, and no game took a buffer of its own.
    EXPECT_LE(counted_most.load() - live_before, static_cast<std::int64_t>(3 * kImage + 3 * 4096));
    EXPECT_LT(counted_allocations.load() - allocations_before, static_cast<std::int64_t>(kGames / 2));
  }
}

// Before the first take, the consumer may wait for every game and look at each (a run does, to index a large list for
// its games' CRCs alone). Where that cannot be, it says so at once, or as soon as a reading waits for room that the
// games opened before it hold; either way the games are then taken in order as always.
TEST(GamePoolTest, LooksAtEveryGameBeforeTheFirstTakeOnlyWhereAllCanBeOpenedFirst) {
  struct Case {
    const char* label;
    unsigned workers;
    bool images_kept;
    std::size_t most_ahead;
    std::uint64_t per_game;
    bool looked;
  } cases[] = {
      {"images let go", 8, false, 256, 100, true},
      {"no workers", 0, false, 256, 100, false},
      {"images kept", 8, true, 256, 100, false},
      {"more games than are read ahead", 8, false, 20, 100, false},
      // Each game opened keeps 10 KiB of the budget's 50 KiB: the sixth waits for the consumer.
      {"the games opened fill the budget", 8, false, 256, 10 << 10, false},
  };
  constexpr std::size_t kGames = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PoolLimits limits;
    limits.workers = c.workers;
    limits.images_kept = c.images_kept;
    limits.most_ahead = c.most_ahead;
    limits.per_game = c.per_game;
    limits.budget = 50 << 10;
    std::atomic<std::size_t> opened{0};
    GamePool pool(kGames, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame& game) {
      if (admit.admit && !admit_image(admit, 1000)) return;
      game.result = SourceResult::Opened;
      game.source.crc = static_cast<std::uint32_t>(index);
      ++opened;
    });
    std::vector<std::uint32_t> seen;
    const bool looked = pool.look_at_every_game([&](const OpenedGame& game) { seen.push_back(game.source.crc); });
    EXPECT_EQ(looked, c.looked);
    if (looked) {
      EXPECT_EQ(opened, kGames);
      ASSERT_EQ(seen.size(), kGames);
      for (std::size_t i = 0; i < kGames; ++i) EXPECT_EQ(seen[i], i);
    } else {
      EXPECT_TRUE(seen.empty());
    }
    OpenedGame game;
    for (std::uint32_t i = 0; i < kGames; ++i) {
      ASSERT_TRUE(pool.take(game)) << i;
      EXPECT_EQ(game.source.crc, i);
      pool.give_back(std::move(game.source.member));
    }
    EXPECT_FALSE(pool.take(game));
  }
}

// A worker kept from running (here: still opening game 0) holds the others back only by the reserve kept for its
// game: the games after it are admitted as their bytes fit, and its own the moment it asks, with nothing taken.
TEST(GamePoolTest, AGameStillOpeningHoldsTheOthersBackOnlyByTheReserveKeptForIt) {
  std::atomic<bool> first_may_go{false};
  std::atomic<std::size_t> admitted{0};
  std::atomic<bool> first_admitted{false};
  PoolLimits limits;
  limits.workers = 6;
  limits.budget = 400;
  GamePool pool(40, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame&) {
    while (index == 0 && !first_may_go) std::this_thread::sleep_for(1ms);
    if (!admit_image(admit, 30)) return;
    ++admitted;
    if (index == 0) first_admitted = true;
  });
  // Destroyed before the pool, so that a failed assertion leaves no worker waiting.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release{first_may_go};
  // Games of 30 bytes beside a reserve of 30 for game 0: twelve fit in 400 (360 + 30 + 30 would not).
  ASSERT_TRUE(eventually([&] { return admitted >= 12; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(admitted, 12u);
  EXPECT_FALSE(first_admitted);
  first_may_go = true;
  // Game 0 in its reserve, and no more: 13 games of 30 bytes in 400.
  ASSERT_TRUE(eventually([&] { return first_admitted.load(); }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(admitted, 13u);
}

// A large reading that waits for room keeps it against the small ones after it, which would otherwise take the room
// as it comes and leave the large one to be read only when the consumer already waits for it.
TEST(GamePoolTest, AReadingThatWaitsKeepsItsRoomAgainstTheReadingsAfterIt) {
  std::atomic<bool> first_may_go{false};
  std::mutex mutex;
  std::vector<std::size_t> order;
  PoolLimits limits;
  limits.workers = 3;
  limits.budget = 100;
  std::atomic<bool> small_admitted{false};
  std::atomic<bool> large_asks{false};
  GamePool pool(20, limits, [&](std::size_t index, const ReadAdmission& admit, OpenedGame&) {
    while (index == 0 && !first_may_go) std::this_thread::sleep_for(1ms);
    // Game 2 asks once game 1 is admitted, game 3 once game 2 waits.
    if (index == 2) {
      while (!small_admitted) std::this_thread::sleep_for(1ms);
      large_asks = true;
    }
    if (index == 3) {
      while (!large_asks) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);
    }
    // Game 2 does not fit beside game 1 and the reserve of a quarter of the budget; game 3 would.
    if (!admit_image(admit, index == 2 ? 70 : 10)) return;
    if (index == 1) small_admitted = true;
    const std::lock_guard<std::mutex> lock(mutex);
    order.push_back(index);
  });
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release{first_may_go};
  const auto admitted = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    return order;
  };
  ASSERT_TRUE(eventually([&] { return !admitted().empty(); }));
  std::this_thread::sleep_for(50ms);
  // Game 3 waits behind game 2, though 10 bytes of it would fit.
  EXPECT_EQ(admitted(), std::vector<std::size_t>{1});
  first_may_go = true;
  // Then games 0, 2 and 3 fill the budget exactly: game 4 waits for the consumer.
  ASSERT_TRUE(eventually([&] { return admitted().size() >= 4; }));
  std::this_thread::sleep_for(50ms);
  std::vector<std::size_t> got = admitted();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(GamePoolTest, HoldsNoMoreGamesAheadThanItsLimitWhateverTheirSize) {
  std::atomic<std::size_t> opened{0};
  PoolLimits limits;
  limits.workers = 4;
  limits.most_ahead = 6;
  GamePool pool(100, limits, [&](std::size_t index, const ReadAdmission&, OpenedGame& game) {
    // Slow enough for the consumer to sleep for the games after the first six.
    if (index >= 6) std::this_thread::sleep_for(500us);
    game.source.crc = static_cast<std::uint32_t>(index);
    ++opened;
  });
  ASSERT_TRUE(eventually([&] { return opened >= 6; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(opened, 6u);
  // A consumer that has to wait for its next game is woken with no more games ready than the limit lets be opened.
  OpenedGame game;
  for (std::uint32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(pool.take(game));
    EXPECT_EQ(game.source.crc, i);
  }
  EXPECT_FALSE(pool.take(game));
}

TEST(GamePoolTest, StoppingClosesEveryGameOpenedAheadAndOpensNoMore) {
  const std::size_t descriptors = fixtures::open_descriptor_count();
  std::atomic<std::size_t> opened{0};
  std::atomic<int> refused{0};
  {
    PoolLimits limits;
    limits.workers = 8;
    // The consumer hands games back in batches of a thirty-second of the budget at the least: here each game at once.
    limits.budget = 32 * 4096;
    GamePool pool(1000, limits, [&](std::size_t, const ReadAdmission& admit, OpenedGame& game) {
      if (!admit_image(admit, 4096)) {
        ++refused;
        return;
      }
      game.source.file = std::tmpfile();
      ++opened;
    });
    OpenedGame game;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(pool.take(game));
      pool.give_back(std::move(game.source.member));
      close_source(game.source);
    }
    // The workers fill the budget and then wait for their admission.
    ASSERT_TRUE(eventually([&] { return opened >= 37; }));
    EXPECT_GT(fixtures::open_descriptor_count(), descriptors + 25);
    pool.stop();
    EXPECT_FALSE(pool.take(game));
  }
  EXPECT_EQ(fixtures::open_descriptor_count(), descriptors);
  // What was waiting for its admission was refused; nothing was opened past the budget.
  EXPECT_GT(refused, 0);
  EXPECT_EQ(opened, 37u);
}

}  // namespace
