// The deferred report: every event and message it is told comes out again, in order, to the reporter it replays to.
#include "builder/deferred_report.h"

#include <gtest/gtest.h>

#include <variant>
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
  Problem problem{ProblemKind::Failure, "cannot open game", "/roms/b.nes", "No such file or directory",
                  "cannot open game /roms/b.nes: No such file or directory"};
  SizeReport size;
  size.games = 2;
  // One event of each kind, in an order no run follows, so that nothing is put right by order alone.
  const std::vector<Event> told = {
      LogMessage{"first 1\r\n"},
      ProblemMet{problem},
      RunStarted{3, 1},
      GameFound{"a.nes"},
      GamePrepared{facts},
      GameSkipped{"b.nes", SkipReason::TooLarge},
      AlertRaised{"a.nes", AlertKind::BadDump},
      Progress{1, 3, 4096},
      SettingChanged{change},
      SizeReported{size},
      FileLeftBehind{"/out/.tolvmm-x"},
      RomWritten{"/out/menu.gba", 8192},
      PartWritten{{2, 3, "/out/menu-2.gba", 5, 40960}},
      RunCancelled{},
      LogMessage{"last\r\n"},
      RunEnded{false},
  };
  // Every kind is there once, messages twice.
  ASSERT_EQ(told.size(), std::variant_size_v<Event> + 1);
  fixtures::RecordingReporter direct;
  DeferredReport deferred;
  for (const Event& event : told) {
    direct.report(event);
    deferred.report(event);
  }
  log_message(direct, "formatted %d\r\n", 2);
  log_message(deferred, "formatted %d\r\n", 2);
  fixtures::RecordingReporter replayed;
  deferred.replay(replayed);
  EXPECT_EQ(replayed.log, "first 1\r\nlast\r\nformatted 2\r\n");
  EXPECT_EQ(replayed.log, direct.log);
  EXPECT_EQ(replayed.events, direct.events);
  EXPECT_EQ(replayed.events.size(), told.size() - 2);  // the two messages are log text, not events

  // What was replayed is forgotten.
  fixtures::RecordingReporter again;
  deferred.replay(again);
  EXPECT_TRUE(again.log.empty());
  EXPECT_TRUE(again.events.empty());
}

}  // namespace
