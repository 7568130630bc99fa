// The run strip's words: the progress while a run goes on, and how the run ended.
#include "ui/run_strip_text.h"

#include <gtest/gtest.h>

namespace {

using tolvmm::ui::progress_text;
using tolvmm::ui::run_end_of;
using tolvmm::ui::run_end_text;
using tolvmm::ui::RunEnd;

TEST(RunStripText, TheProgressCountsGamesAndForMakeRomTheMegabytesWritten) {
  EXPECT_EQ(progress_text(0, 0, 0), "0 of 0 games");
  EXPECT_EQ(progress_text(812, 4096, 0), "812 of 4096 games");
  EXPECT_EQ(progress_text(4096, 4096, 576613990), "4096 of 4096 games, 549.9 MiB written");
  EXPECT_EQ(progress_text(1, 2, 1), "1 of 2 games, 0.0 MiB written");
}

TEST(RunStripText, TheEndSaysHowTheRunEndedAndHowFarItCame) {
  const struct {
    RunEnd end;
    std::size_t done, total;
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {RunEnd::Done, 4096, 4096, 576613990, "Done: 4096 of 4096 games, 549.9 MiB written"},
      // Check Size shows the games it has found before the one it works on: done, it has counted them all.
      {RunEnd::Done, 3, 4, 0, "Done: 4 of 4 games"},
      {RunEnd::Cancelled, 812, 4096, 3355443, "Cancelled: 812 of 4096 games, 3.2 MiB written"},
      {RunEnd::Cancelled, 0, 4096, 0, "Cancelled: 0 of 4096 games"},
      {RunEnd::Failed, 4096, 4096, 576613990, "Failed: 4096 of 4096 games, 549.9 MiB written"},
      // Ended before it counted any games (an emulator image missing, a folder with none): the word alone.
      {RunEnd::Failed, 0, 0, 0, "Failed"},
      {RunEnd::Done, 0, 0, 0, "Done"},
      {RunEnd::Cancelled, 0, 0, 0, "Cancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_end_text(c.end, c.done, c.total, c.bytes), c.text);
  }
}

TEST(RunStripText, ASplitRunSaysHowManyMenuRomsItMadeOrPlanned) {
  EXPECT_EQ(run_end_text(RunEnd::Done, 12, 12, 31562138, 3), "Done: 12 of 12 games, 3 menu ROMs");
  EXPECT_EQ(run_end_text(RunEnd::Done, 11, 12, 0, 2), "Done: 12 of 12 games, 2 menu ROMs");
  EXPECT_EQ(run_end_text(RunEnd::Done, 1, 1, 0, 1), "Done: 1 of 1 games, 1 menu ROM");
  EXPECT_EQ(run_end_text(RunEnd::Done, 12, 12, 31562138, 0), "Done: 12 of 12 games, 30.1 MiB written");
}

TEST(RunStripText, ARunThatReachedItsEndIsDoneEvenIfCancelCameTooLate) {
  EXPECT_EQ(run_end_of(true, false), RunEnd::Done);
  EXPECT_EQ(run_end_of(true, true), RunEnd::Done);
  EXPECT_EQ(run_end_of(false, true), RunEnd::Cancelled);
  EXPECT_EQ(run_end_of(false, false), RunEnd::Failed);
}

}  // namespace
