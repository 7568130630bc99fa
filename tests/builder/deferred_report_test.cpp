// The deferred report: every event and message it is told comes out again, in order, to the reporter it replays to.
#include "builder/deferred_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

TEST(DeferredReportTest, ReplaysEveryEventAsIfToldDirectly) {
  GameFacts facts;
  facts.file = "a.nes";
  facts.title = "A";
  SettingChange change;
  change.switch_field = &Settings::usesplash;
  Problem problem{ProblemKind::Failure, "cannot open game", "/roms/b.nes", "No such file or directory"};
  SizeReport size;
  size.games = 2;
  // One call of each event, in an order no run follows, so that nothing is put right by order alone.
  const std::vector<std::function<void(Reporter&)>> calls = {
      [](Reporter& r) { log_message(r, "first %d\r\n", 1); },
      [&](Reporter& r) { r.problem(problem); },
      [](Reporter& r) { r.run_started(3, 1); },
      [](Reporter& r) { r.game_found("a.nes"); },
      [&](Reporter& r) { r.game_prepared(facts); },
      [](Reporter& r) { r.game_skipped("b.nes", SkipReason::TooLarge); },
      [](Reporter& r) { r.alert("a.nes", AlertKind::BadDump); },
      [](Reporter& r) { r.progress(1, 3, 4096); },
      [&](Reporter& r) { r.setting_changed(change); },
      [&](Reporter& r) { r.size_reported(size); },
      [](Reporter& r) { r.file_left_behind("/out/.tolvmm-x"); },
      [](Reporter& r) { r.rom_written("/out/menu.gba", 8192); },
      [](Reporter& r) { r.part_written({2, 3, "/out/menu-2.gba", 5, 40960}); },
      [](Reporter& r) { log_message(r, "last\r\n"); },
      [](Reporter& r) { r.run_ended(false); },
  };
  fixtures::RecordingReporter direct;
  DeferredReport deferred;
  for (const auto& call : calls) {
    call(direct);
    call(deferred);
  }
  fixtures::RecordingReporter replayed;
  deferred.replay(replayed);
  EXPECT_EQ(replayed.log, direct.log);
  EXPECT_EQ(replayed.events, direct.events);
  EXPECT_EQ(replayed.events.size(), calls.size() - 2);  // the two messages are log text, not events

  // What was replayed is forgotten.
  fixtures::RecordingReporter again;
  deferred.replay(again);
  EXPECT_TRUE(again.log.empty());
  EXPECT_TRUE(again.events.empty());
}

}  // namespace
