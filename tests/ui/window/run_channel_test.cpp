// The run channel on its own: the run's events arrive on the window's thread in order, finished last; a run far ahead
// of the window waits for it, and finishing wakes it and hands over everything.
#include "ui/window/run_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "window_fixture.h"

using namespace tolvmm;

namespace {

struct Heard {
  std::vector<std::string> events;
  bool off_thread = false;  // an event arrived on a thread other than the window's

  RunEvents events_of() {
    const std::thread::id window_thread = std::this_thread::get_id();
    const auto note = [this, window_thread](std::string what) {
      off_thread = off_thread || std::this_thread::get_id() != window_thread;
      events.push_back(std::move(what));
    };
    RunEvents e;
    e.message = [note](std::string_view text) { note("message " + std::string(text)); };
    e.setting_changed = [note](const SettingChange& c) { note(std::string("change ") + (c.on ? "on" : "off")); };
    e.run_started = [note](std::size_t games) { note("started " + std::to_string(games)); };
    e.game_found = [note](const std::string& file) { note("found " + file); };
    e.progress = [note](std::size_t done, std::size_t total, std::uint64_t bytes) {
      note("progress " + std::to_string(done) + "/" + std::to_string(total) + " " + std::to_string(bytes));
    };
    e.finished = [note] { note("finished"); };
    return e;
  }
};

TEST(RunChannel, EventsArriveOnTheWindowsThreadInOrderWithFinishedLast) {
  Heard heard;
  RunChannel channel(heard.events_of());
  std::thread::id run_thread;
  ASSERT_TRUE(channel.start([&](Reporter& r) {
    run_thread = std::this_thread::get_id();
    r.report(RunStarted{2, 0});
    r.report(GameFound{"a.nes"});
    log_message(r, "Adding Rom %s\r\n", "a");
    SettingChange off;
    off.switch_field = &Settings::usesplash;
    r.report(SettingChanged{off});
    r.report(Progress{1, 2, 4096});
  }));
  EXPECT_TRUE(channel.running());
  EXPECT_FALSE(channel.start([](Reporter&) {})) << "a second run started beside the first";
  ASSERT_TRUE(window_test::wait_until([&] { return !channel.running(); }));
  EXPECT_NE(run_thread, std::this_thread::get_id());
  EXPECT_FALSE(heard.off_thread);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"started 2", "found a.nes", "message Adding Rom a\r\n",
                                                    "change off", "progress 1/2 4096", "finished"}));
  // Idle again, it takes the next run.
  EXPECT_TRUE(channel.start([](Reporter& r) { log_message(r, "again\r\n"); }));
  ASSERT_TRUE(window_test::wait_until([&] { return !channel.running(); }));
  EXPECT_EQ(heard.events.back(), "finished");
}

TEST(RunChannel, ARunFarAheadWaitsAndFinishingCancelsItAndHandsOverEverything) {
  Heard heard;
  RunChannel channel(heard.events_of());
  std::atomic<int> reported{0};
  std::atomic<bool> saw_cancel{false};
  // Reports until it is cancelled; the window's thread takes nothing over until finish().
  ASSERT_TRUE(channel.start([&](Reporter& r) {
    while (!r.cancelled() && reported < 1000000) {
      log_message(r, "line\r\n");
      ++reported;
    }
    saw_cancel = r.cancelled();
  }));
  // No event loop turns here, so nothing is taken over: the run fills what it may have waiting, and waits.
  for (int i = 0; i < 60000 && reported < static_cast<int>(RunChannel::kMaxPending); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(reported.load(), static_cast<int>(RunChannel::kMaxPending));
  // Given the time to run on, a run that did not wait would be far beyond it by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reported.load(), static_cast<int>(RunChannel::kMaxPending));
  channel.finish();
  EXPECT_FALSE(channel.running());
  EXPECT_TRUE(saw_cancel);
  EXPECT_LT(reported.load(), 1000000);
  ASSERT_EQ(heard.events.size(), static_cast<std::size_t>(reported.load()) + 1);
  EXPECT_EQ(heard.events.back(), "finished");
}

}  // namespace
