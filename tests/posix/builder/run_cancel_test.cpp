// A run the front end cancels: between two games, or between the chunks of a big game being copied, it stops with
// "Cancelled" and no "Done!"; Make Rom leaves no temporary file and an earlier ROM as it was.
#include <gtest/gtest.h>

#include <string>

#include "builder/run_action.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"
#include "support/run_folder.h"

using namespace tolvmm;

namespace {

// Answers "cancel" from the given poll on (counting from 1); never when it is 0.
class CancellingReporter : public fixtures::RecordingReporter {
 public:
  explicit CancellingReporter(int from_poll) : from_poll_(from_poll) {}
  bool cancelled() override { return from_poll_ > 0 && ++polls_ >= from_poll_; }
  int polls() const { return polls_; }

 private:
  int from_poll_;
  int polls_ = 0;
};

class RunCancelTest : public RunFolderTest {
 protected:
  void SetUp() override {
    RunFolderTest::SetUp();
    settings.emulator_image = dir.file("tolvane.gba");
    settings.romfile = dir.file("out/menu.gba");
    settings.usevars = false;
    settings.lookupname = false;  // Check Bad turns it on and needs the list
    settings.varsfile = dir.file("vars.txt");
    fixtures::write_text(settings.varsfile, "- Sprite following Variables\r\n");
    fixtures::make_dir(dir.file("out"));
    fixtures::write_file(settings.emulator_image, fixtures::make_bytes(1001, 9));
    for (std::uint32_t i = 0; i < 3; ++i) {
      fixtures::write_file(roms + "/game " + std::to_string(i) + ".nes", fixtures::make_ines(0, 1, 1, 10 + i));
    }
    // 64 banks of 16 KiB: a game of hundreds of chunks.
    fixtures::write_file(roms + "/huge.nes", fixtures::make_ines(0, 64, 0, 20));
    fixtures::write_file(settings.romfile, earlier);
  }

  int count(const std::string& text, const std::string& what) const {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  const fixtures::Bytes earlier = fixtures::make_bytes(777, 3);
};

TEST_F(RunCancelTest, MakeRomStopsWhereAskedAndLeavesTheEarlierRomAsItWas) {
  const struct {
    const char* where;
    int from_poll;
    int games_added;  // "Adding Rom" lines before the stop
  } cases[] = {
      // The first polls come between the emulator image's chunks, then between games and between each game's chunks.
      {"in the emulator image", 1, 0},
      {"between the chunks of the huge game", 40, 3},
      {"before the first game", 0, 0},  // stands for "never": the complete run, for comparison
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    fixtures::write_file(settings.romfile, earlier);
    CancellingReporter cancelling(c.from_poll);
    const bool ok = run_action(Action::MakeRom, settings, cancelling);
    const std::string& log = cancelling.log;
    if (c.from_poll == 0) {
      EXPECT_TRUE(ok);
      EXPECT_NE(log.find("Done! "), std::string::npos);
      EXPECT_NE(fixtures::read_file(settings.romfile), earlier);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.substr(log.size() - 11), "Cancelled\r\n") << log;
    EXPECT_EQ(count(log, "Cancelled\r\n"), 1) << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
    EXPECT_EQ(count(log, "Adding Rom"), c.games_added) << log;
    EXPECT_EQ(cancelling.events.back(), "run_ended failed");
    EXPECT_TRUE(fixtures::read_file(settings.romfile) == earlier) << "the earlier ROM changed";
    EXPECT_EQ(fixtures::list_names(dir.file("out")), std::vector<std::string>{"menu.gba"}) << "a temporary file stayed";
  }
}

TEST_F(RunCancelTest, EveryActionStopsBetweenTwoGames) {
  const struct {
    const char* name;
    Action action;
  } actions[] = {
      {"List Roms", Action::ListRoms},
      {"List Menu", Action::ListMenu},
      {"Check Bad", Action::CheckBad},
      {"Check Size", Action::CheckSize},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    // The second poll: after the first game, before the second.
    CancellingReporter cancelling(2);
    const bool ok = run_action(a.action, settings, cancelling);
    EXPECT_FALSE(ok);
    const std::string& log = cancelling.log;
    EXPECT_EQ(log.substr(log.size() - 11), "Cancelled\r\n") << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos) << log;
    EXPECT_EQ(log.find("game 1.nes"), std::string::npos) << "the second game was taken up: " << log;
    int found = 0;
    for (const std::string& e : cancelling.events) found += e.rfind("game_found", 0) == 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(cancelling.events.back(), "run_ended failed");
  }
}

}  // namespace
