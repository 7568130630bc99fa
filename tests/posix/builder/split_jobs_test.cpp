// A split Make Rom on one thread and on eight: the same log, events and parts, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder/menu_split.h"
#include "builder/run_action.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"
#include "support/run_folder.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;

class SplitJobsTest : public RunFolderTest {};

TEST_F(SplitJobsTest, OneThreadAndEightGiveTheSameParts) {
  name_files_in_dir();
  settings.number = settings.showsmall = true;
  settings.usevars = settings.lookupname = false;
  fixtures::write_file(settings.emulator_image, fixtures::make_bytes(3001, 5));
  // Forty games of many sizes, loose and zipped (stored and deflated), that the workers finish out of order.
  fixtures::write_mixed_games(roms, 40, 500);
  const CartOptions cart{1u << 20, true};
  struct Outcome {
    std::string log;
    std::vector<std::string> events;
    std::vector<Bytes> parts;
  };
  const auto run = [&](unsigned jobs) {
    fixtures::RecordingReporter r;
    RunOptions options{{}, jobs, cart};
    options.games_per_worker = 1;  // as many workers as the jobs allow, among few games
    EXPECT_TRUE(run_action(Action::MakeRom, settings, r, options)) << r.log;
    Outcome o{r.log, r.events, {}};
    for (std::size_t k = 1; fixtures::file_exists(part_path(settings.romfile, k)); ++k)
      o.parts.push_back(fixtures::read_file(part_path(settings.romfile, k)));
    return o;
  };
  const Outcome one = run(1);
  const Outcome eight = run(8);
  EXPECT_GE(one.parts.size(), 3u);
  EXPECT_EQ(eight.log, one.log);
  EXPECT_EQ(eight.events, one.events);
  EXPECT_EQ(eight.parts, one.parts);
}

}  // namespace
