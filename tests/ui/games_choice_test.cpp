// What both windows do around the Games list: the actions over a games file, the list's run, and Save.
#include "ui/games_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/recording_reporter.h"

namespace {

using namespace tolvmm;

// Runs the shared Games list functions against a small folder made afresh for each test: three NES
// files, an emulator image and a splash. The first test gathers the folder's games and lays a
// games file over them; the second passes a games file, none, or an unreadable one to a window
// action and reads its log; the third saves an edited list and tries targets that must be refused.
// The tests change the fixture's settings in place, so steps within a test build on earlier ones.
class GamesChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    // The last argument is the name's first letter (65, 66, 67), so it differs from game to game.
    for (const char* name : {"Alpha.nes", "Bravo.nes", "Charlie.nes"})
      fixtures::write_file(roms + "/" + name, fixtures::make_ines(0, 1, 1, static_cast<std::uint32_t>(name[0])));
    // The two sizes, 3001 and 500, are unequal, so a base size in a test shows which of the files
    // were counted.
    fixtures::write_file(dir.file("emulator.gba"), fixtures::make_bytes(3001, 1));
    fixtures::write_file(dir.file("splash.raw"), fixtures::make_bytes(500, 2));
    settings.rompath = roms;
    settings.emulator_image = dir.file("emulator.gba");
    settings.splashfile = dir.file("splash.raw");
    // No test creates this file.
    settings.varsfile = dir.file("none.txt");
    settings.romfile = dir.file("menu.gba");
    settings.usevars = false;
    settings.lookupname = false;
  }

  fixtures::TempDir dir;
  std::string roms;
  Settings settings;
};

TEST_F(GamesChoiceTest, TheListsRunTakesTheWholeFolderAndTheFileIsLaidOverIt) {
  const std::string games = dir.file("mine.txt");
  // Charlie comes first with a title of its own, Alpha follows without one, and Bravo is left out:
  // one game for each way a row can come out.
  fixtures::write_text(games, "Charlie.nes\tThird\nAlpha.nes\n");
  fixtures::RecordingReporter shown;
  std::vector<GameFacts> gathered;
  RunOptions options{"", 1};
  // A games file in the options is left aside: every game of the folder comes back, to be put back in.
  std::vector<ListedGame> listed = {{"Alpha.nes", "", 1}};
  options.games = &listed;
  options.games_path = games;
  ui::gather_menu_games(settings, shown, options, gathered);
  // All three games come back although the options list only Alpha, and the log has no line about
  // a games file.
  ASSERT_EQ(gathered.size(), 3u);
  EXPECT_EQ(shown.log.find("Games from"), std::string::npos) << shown.log;

  const GamesList list = ui::games_list_over(gathered, games);
  ASSERT_EQ(list.size(), 3u);
  // The file's lines lead in their own order, Alpha keeping its gathered title for want of one in
  // the file. Bravo, which the file does not name, goes last and is not included.
  EXPECT_EQ(list.row(0).title, "Third");
  EXPECT_EQ(list.row(1).title, "Alpha");
  EXPECT_EQ(list.row(2).title, "Bravo");
  EXPECT_FALSE(list.row(2).included);
  // A file that cannot be read leaves the folder's list as the run gave it.
  const GamesList unread = ui::games_list_over(gathered, dir.file("no such file.txt"));
  EXPECT_EQ(unread.row(0).title, "Alpha");
  EXPECT_EQ(unread.included_count(), 3u);

  // The emulator image, and the splash only when it is used.
  EXPECT_EQ(ui::menu_base_bytes(settings, ""), 3001u);
  settings.usesplash = true;
  // 3001 for the emulator image plus 500 for the splash.
  EXPECT_EQ(ui::menu_base_bytes(settings, ""), 3501u);
  // An image that does not exist adds nothing, so the splash's 500 bytes remain.
  settings.emulator_image = dir.file("missing.gba");
  EXPECT_EQ(ui::menu_base_bytes(settings, ""), 500u);
}

TEST_F(GamesChoiceTest, ActionsTakeTheGamesFileOrSayWhyNot) {
  const std::string games = dir.file("mine.txt");
  fixtures::write_text(games, "Bravo.nes\tSecond\n");
  fixtures::RecordingReporter with_file;
  EXPECT_TRUE(ui::run_window_action(Action::ListMenu, settings, with_file, RunOptions{"", 1}, games));
  // A search backwards from position 0 can match only at the start, so this asks that the log
  // begin with the line.
  EXPECT_EQ(with_file.log.rfind("Games from the games file " + games + "\r\n", 0), 0u) << with_file.log;
  // The line ends on both sides make this a whole line: the games file's title, in place of Bravo.
  EXPECT_NE(with_file.log.find("\r\nSecond\r\n"), std::string::npos) << with_file.log;

  fixtures::RecordingReporter whole;
  // An empty path means no games file, so the whole folder is listed, Charlie included.
  EXPECT_TRUE(ui::run_window_action(Action::ListMenu, settings, whole, RunOptions{"", 1}, ""));
  EXPECT_EQ(whole.log.find("Games from"), std::string::npos);
  EXPECT_NE(whole.log.find("\r\nCharlie\r\n"), std::string::npos) << whole.log;

  // A folder where the file was: one line, the run ends failed, nothing else is done.
  fixtures::make_dir(dir.file("a folder"));
  fixtures::RecordingReporter refused;
  EXPECT_FALSE(ui::run_window_action(Action::MakeRom, settings, refused, RunOptions{"", 1}, dir.file("a folder")));
  EXPECT_EQ(refused.log.rfind("Unable to read the games file " + dir.file("a folder") + ": ", 0), 0u) << refused.log;
  EXPECT_EQ(fixtures::count_of(refused.log, "\r\n"), 1) << refused.log;
  // Make Rom would have written this file; the refusal comes before any output.
  EXPECT_FALSE(fixtures::file_exists(settings.romfile));
}

TEST_F(GamesChoiceTest, SaveWritesTheFileAndNeverOverAnInput) {
  std::vector<GameFacts> gathered;
  fixtures::RecordingReporter shown;
  ui::gather_menu_games(settings, shown, RunOptions{"", 1}, gathered);
  // The rows are Alpha, Bravo, Charlie: the edits leave out the first and retitle the third.
  GamesList list(gathered);
  list.set_included(0, false);
  list.set_title(2, "Last");
  std::string message;
  const std::string path = dir.file("mine.txt");
  ASSERT_EQ(ui::save_games_list(list, path, settings, "", message), ui::GamesFileSaved::Saved) << message;
  EXPECT_EQ(message, "");
  // Only included rows are written, each with its title, so Alpha is absent and Charlie carries
  // its new one.
  EXPECT_EQ(fixtures::read_text(path), games_file_text({{"Bravo.nes", "Bravo"}, {"Charlie.nes", "Last"}}));

  struct Refusal {
    std::string path;
    const char* role;
  };
  const std::string ini = dir.file("tolvmmw.ini");
  fixtures::write_text(ini, "number=1\n");
  // The menu ROM is put there first so that the loop has bytes to compare before and after the
  // refusal.
  fixtures::write_file(settings.romfile, fixtures::make_bytes(100, 3));
  const Refusal refusals[] = {{settings.emulator_image, "the emulator image"},
                              {roms + "/Bravo.nes", "a game in the ROM folder"},
                              {ini, "the settings file"},
                              {settings.romfile, "the menu ROM"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    const fixtures::Bytes before = fixtures::read_file(r.path);
    EXPECT_EQ(ui::save_games_list(list, r.path, settings, ini, message), ui::GamesFileSaved::Refused);
    EXPECT_EQ(message, "Not saving the games file to " + r.path + ": it is " + r.role);
    EXPECT_TRUE(fixtures::read_file(r.path) == before);
  }

  // A file that cannot be written: the reason, and what was there stays.
  fixtures::make_dir(dir.file("a folder"));
  EXPECT_EQ(ui::save_games_list(list, dir.file("a folder"), settings, "", message), ui::GamesFileSaved::Failed);
  EXPECT_EQ(message.rfind("Unable to save the games file " + dir.file("a folder") + ": ", 0), 0u) << message;
  // The message must be longer than its prefix, which means that a reason follows the colon.
  EXPECT_GT(message.size(), ("Unable to save the games file " + dir.file("a folder") + ": ").size());
}

}  // namespace
