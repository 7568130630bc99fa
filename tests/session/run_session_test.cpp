// The run session on its own, without a toolkit: the run's events reach the delivering thread in order with finished
// last, a run far ahead waits at the bound, a cancel at any point of a run ends it cleanly, closing during a run
// waits for it and hands everything over, and an exception out of a run ends it in words.
#include "session/run_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/path_rules.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

// What the front end heard: each event as the recording reporter reads it, "finished" for the end, and whether any
// of it arrived on a thread other than the one that delivers.
struct Heard {
  fixtures::RecordingReporter recorded;
  std::atomic<int> wake_calls{0};  // wake is called on the run's thread
  int finished = 0;
  bool off_thread = false;
  std::thread::id front_thread = std::this_thread::get_id();

  SessionCalls calls() {
    SessionCalls c;
    c.wake = [this] { ++wake_calls; };
    c.event = [this](const Event& event) {
      off_thread = off_thread || std::this_thread::get_id() != front_thread;
      recorded.report(event);
    };
    c.finished = [this] {
      off_thread = off_thread || std::this_thread::get_id() != front_thread;
      ++finished;
      recorded.events.push_back("finished");
    };
    return c;
  }
};

// Delivers until the run has finished, as a front end's loop does; false when it did not within a minute.
bool deliver_until_idle(RunSession& session) {
  for (int i = 0; i < 60000 && session.running(); ++i) {
    session.deliver();
    if (session.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !session.running();
}

TEST(RunSessionTest, EventsArriveOnTheDeliveringThreadInOrderWithFinishedLast) {
  Heard heard;
  RunSession session(heard.calls());
  std::thread::id run_thread;
  SettingChange off;
  off.switch_field = &Settings::usesplash;
  ASSERT_TRUE(session.start_work([&](Reporter& r) {
    run_thread = std::this_thread::get_id();
    r.report(RunStarted{2, 0});
    r.report(GameFound{"a.nes"});
    log_message(r, "Adding Rom %s\r\n", "a");
    r.report(SettingChanged{off});
    r.report(Progress{1, 2, 4096});
    r.report(RunEnded{true});
  }));
  EXPECT_TRUE(session.running());
  EXPECT_FALSE(session.start_work([](Reporter&) {})) << "a second run started beside the first";
  ASSERT_TRUE(deliver_until_idle(session));
  EXPECT_NE(run_thread, std::this_thread::get_id());
  EXPECT_FALSE(heard.off_thread);
  EXPECT_EQ(heard.recorded.log, "Adding Rom a\r\n");
  EXPECT_EQ(heard.recorded.events, (std::vector<std::string>{"run_started 2", "game_found a.nes", "setting usesplash off",
                                                             "progress 1/2 4096", "run_ended ok", "finished"}));
  EXPECT_GE(heard.wake_calls.load(), 1);
  // Idle again, it takes the next run.
  EXPECT_TRUE(session.start_work([](Reporter& r) { log_message(r, "again\r\n"); }));
  ASSERT_TRUE(deliver_until_idle(session));
  EXPECT_EQ(heard.recorded.events.back(), "finished");
  EXPECT_EQ(heard.finished, 2);
}

TEST(RunSessionTest, ARunFarAheadWaitsAtTheBoundAndWakesOncePerBatch) {
  Heard heard;
  RunSession session(heard.calls());
  std::atomic<int> reported{0};
  std::atomic<bool> saw_cancel{false};
  // Reports until it is cancelled; nothing is delivered until the test says so.
  ASSERT_TRUE(session.start_work([&](Reporter& r) {
    while (!r.cancelled() && reported < 1000000) {
      log_message(r, "line\r\n");
      ++reported;
    }
    saw_cancel = r.cancelled();
  }));
  const auto wait_for = [&](int count) {
    for (int i = 0; i < 60000 && reported < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const int bound = static_cast<int>(RunSession::kMaxPending);
  wait_for(bound);
  ASSERT_EQ(reported.load(), bound);
  // Given the time to run on, a run that did not wait would be far beyond it by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reported.load(), bound);
  // One wake for the whole batch waiting, not one for each event.
  EXPECT_EQ(heard.wake_calls.load(), 1);
  // Taking the batch over makes room for another: the run goes on to the bound again, and wakes once more.
  session.deliver();
  wait_for(2 * bound);
  ASSERT_EQ(reported.load(), 2 * bound);
  EXPECT_EQ(heard.wake_calls.load(), 2);
  EXPECT_EQ(heard.recorded.log.size(), std::string("line\r\n").size() * static_cast<std::size_t>(bound));

  session.finish();
  EXPECT_FALSE(session.running());
  EXPECT_TRUE(saw_cancel);
  EXPECT_EQ(heard.recorded.log.size(), std::string("line\r\n").size() * static_cast<std::size_t>(reported.load()));
  EXPECT_EQ(heard.recorded.events, std::vector<std::string>{"finished"});
}

// A folder of games for whole runs: the program's folder holds the emulator image and a variables list, the ROM
// folder three games.
class SessionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_program_dir(dir.path() + platform::kPathSeparator);
    settings.rompath = dir.file("roms");
    fixtures::make_dir(settings.rompath);
    fixtures::make_dir(dir.file("out"));
    settings.emulator_image = dir.file("tolvane.gba");
    settings.romfile = dir.file("out") + platform::kPathSeparator + "menu.gba";
    settings.varsfile = dir.file("vars.txt");
    settings.usesplash = false;
    fixtures::write_file(settings.emulator_image, fixtures::make_bytes(5000, 9));
    // A list without entries: Check Bad runs, and finds every game unknown.
    fixtures::write_text(settings.varsfile, "- Sprite following Variables\n");
    for (int i = 0; i < 3; ++i) {
      fixtures::write_file(settings.rompath + platform::kPathSeparator + "game " + std::to_string(i) + ".nes",
                           fixtures::make_ines(0, 2, 1, static_cast<std::uint32_t>(i)));
    }
  }

  fixtures::TempDir dir;
  Settings settings;
};

// Passes each poll of the run on to the session's reporter, and asks the session to cancel at the poll'th.
class CancelAtPoll : public Reporter {
 public:
  CancelAtPoll(Reporter& next, RunSession& session, int poll) : next_(next), session_(session), poll_(poll) {}
  void report(const Event& event) override { next_.report(event); }
  bool cancelled() override {
    if (++polls_ == poll_) session_.cancel();
    return next_.cancelled();
  }

 private:
  Reporter& next_;
  RunSession& session_;
  int poll_;
  int polls_ = 0;
};

TEST_F(SessionRunTest, ACancelAtEachPointOfTheRunEndsItCleanly) {
  const struct {
    const char* name;
    Action action;
  } actions[] = {{"List Roms", Action::ListRoms}, {"List Menu", Action::ListMenu}, {"Check Bad", Action::CheckBad},
                 {"Make Rom", Action::MakeRom},   {"Check Size", Action::CheckSize}};
  for (const auto& a : actions) {
    // Every poll the run makes, then one past the last: a cancel asked for there comes too late to stop it.
    bool ran_to_end = false;
    int stopped_runs = 0;
    for (int poll = 1; poll < 200 && !ran_to_end; ++poll) {
      SCOPED_TRACE(std::string(a.name) + ", cancelled at poll " + std::to_string(poll));
      Heard heard;
      RunSession session(heard.calls());
      bool ok = false;
      ASSERT_TRUE(session.start_work([&, action = a.action, copy = settings](Reporter& r) {
        CancelAtPoll cancelling(r, session, poll);
        ok = run_action(action, copy, cancelling);
      }));
      ASSERT_TRUE(deliver_until_idle(session));
      const std::vector<std::string>& events = heard.recorded.events;
      ASSERT_GE(events.size(), 2u);
      EXPECT_EQ(events.back(), "finished");
      EXPECT_EQ(heard.finished, 1);
      const std::string& log = heard.recorded.log;
      const bool stopped = log.size() >= 11 && log.substr(log.size() - 11) == "Cancelled\r\n";
      if (stopped) {
        ++stopped_runs;
        EXPECT_FALSE(ok);
        EXPECT_EQ(events[events.size() - 3], "cancelled");
        EXPECT_EQ(events[events.size() - 2], "run_ended failed");
      } else {
        ran_to_end = true;
        EXPECT_TRUE(ok) << log;
        EXPECT_EQ(events[events.size() - 2], "run_ended ok");
      }
      // A stopped Make Rom leaves no ROM and no temporary file; one that ran to its end leaves the ROM alone.
      const std::vector<std::string> out = fixtures::list_names(dir.file("out"));
      if (a.action == Action::MakeRom) {
        EXPECT_EQ(out, ran_to_end ? std::vector<std::string>{"menu.gba"} : std::vector<std::string>{});
      }
    }
    EXPECT_TRUE(ran_to_end) << a.name << " never got past its cancels";
    // Before each of the three games at least, and after the last.
    EXPECT_GE(stopped_runs, 4) << a.name;
  }
}

TEST_F(SessionRunTest, ClosingDuringARunCancelsItWaitsAndHandsEverythingOver) {
  // Enough games that the run is still going when the session is closed.
  for (int i = 3; i < 600; ++i) {
    fixtures::write_file(settings.rompath + platform::kPathSeparator + "more " + std::to_string(i) + ".nes",
                         fixtures::make_ines(0, 1, 0, static_cast<std::uint32_t>(i)));
  }
  Heard heard;
  {
    RunSession session(heard.calls());
    ASSERT_TRUE(session.start(Action::MakeRom, settings, RunOptions{}));
    // Nothing is delivered: the run fills the queue and waits; the session goes out of scope with the run going.
    while (heard.wake_calls.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::vector<std::string>& events = heard.recorded.events;
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back(), "finished");
  EXPECT_EQ(events[events.size() - 2], "run_ended failed");
  EXPECT_EQ(heard.finished, 1);
  EXPECT_FALSE(heard.off_thread);
  EXPECT_EQ(heard.recorded.log.substr(heard.recorded.log.size() - 11), "Cancelled\r\n");
  EXPECT_TRUE(fixtures::list_names(dir.file("out")).empty()) << "the cancelled run left a file behind";
}

TEST(RunSessionTest, AnExceptionOutOfTheRunEndsItInWords) {
  const struct {
    const char* name;
    bool ended_first;  // the run had reported its end before it threw
    std::vector<std::string> events;
  } cases[] = {
      {"mid-run", false, {"run_started 1", "run_ended failed", "finished"}},
      {"after its end", true, {"run_started 1", "run_ended ok", "finished"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Heard heard;
    RunSession session(heard.calls());
    ASSERT_TRUE(session.start_work([ended = c.ended_first](Reporter& r) {
      r.report(RunStarted{1, 0});
      log_message(r, "Adding Rom a\r\n");
      if (ended) r.report(RunEnded{true});
      throw std::runtime_error("out of something");
    }));
    ASSERT_TRUE(deliver_until_idle(session));
    EXPECT_EQ(heard.recorded.log, "Adding Rom a\r\nThe run stopped on an error of the program: out of something\r\n");
    EXPECT_EQ(heard.recorded.events, c.events);
    // The session is whole afterwards: it takes the next run.
    EXPECT_TRUE(session.start_work([](Reporter& r) { r.report(RunEnded{true}); }));
    ASSERT_TRUE(deliver_until_idle(session));
    EXPECT_EQ(heard.finished, 2);
  }
}

}  // namespace
