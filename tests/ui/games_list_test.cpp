// The Games list of both windows: built from a List Menu run, edited, and saved as the games file a run then takes.
#include "ui/games_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "builder/prepared_games.h"
#include "builder/run_action.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

namespace {

using tolvmm::GameFacts;
using tolvmm::GamesList;

GameFacts game(const std::string& file, const std::string& title, std::uint32_t size, const std::string& db = {}) {
  GameFacts f;
  f.file = file;
  f.base_title = title;
  f.size = size;
  f.name_found = !db.empty();
  f.database_name = db;
  return f;
}

std::string order(const GamesList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) out += (list.row(i).included ? "" : "-") + list.row(i).title + " ";
  return out;
}

TEST(GamesListTest, EditsReorderingFilterAndTotal) {
  GamesList list({game("a.nes", "Alpha", 1000), game("b (U).nes", "Bravo", 2000, "Bravo (U)"),
                  game("c.nes", "Charlie", 4000, "c.nes")});
  // The database's name is shown only where it differs from the file name.
  EXPECT_EQ(list.row(1).database_name, "Bravo (U)");
  EXPECT_EQ(list.row(2).database_name, "");

  EXPECT_EQ(list.total_bytes(100), 100u + 3 * 48 + 7000);
  list.set_included(1, false);
  EXPECT_EQ(list.total_bytes(100), 100u + 2 * 48 + 5000);
  EXPECT_EQ(list.included_count(), 2u);

  list.set_title(0, "New\r\nAlpha");
  EXPECT_EQ(list.row(0).title, "NewAlpha");

  EXPECT_TRUE(list.move(2, 0));  // a drag to the top
  EXPECT_EQ(order(list), "Charlie NewAlpha -Bravo ");
  EXPECT_TRUE(list.move(1, 2));  // Move Down
  EXPECT_EQ(order(list), "Charlie -Bravo NewAlpha ");
  EXPECT_FALSE(list.move(0, 3));
  EXPECT_EQ(order(list), "Charlie -Bravo NewAlpha ");

  EXPECT_EQ(list.matching(""), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(list.matching("BRA"), (std::vector<std::size_t>{1}));     // title
  EXPECT_EQ(list.matching("(u)"), (std::vector<std::size_t>{1}));     // file and database name
  EXPECT_EQ(list.matching("a.nes"), (std::vector<std::size_t>{2}));   // the file of the retitled one
  EXPECT_TRUE(list.matching("zzz").empty());
  EXPECT_TRUE(list.title_starts_with(0, "cHA"));
  EXPECT_TRUE(list.title_starts_with(0, ""));
  EXPECT_FALSE(list.title_starts_with(0, "harlie"));
  EXPECT_FALSE(list.title_starts_with(0, "Charlie and more"));

  const auto lines = list.games_file();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].file, "c.nes");
  EXPECT_EQ(lines[1].file, "a.nes");
  EXPECT_EQ(lines[1].title, "NewAlpha");

  EXPECT_EQ(tolvmm::games_list_total_text(list, 3u << 20), "2 of 3 games, 3.00 MiB of 32 MiB");
  EXPECT_EQ(tolvmm::games_list_total_text(list, 40u << 20), "2 of 3 games, 40.00 MiB of 32 MiB, too large");
}

// Where a drag and Move Up/Down put a row, the filter's hidden rows staying where they are: both windows' rule.
TEST(GamesListTest, DropPlacesAndMovesPastHiddenRows) {
  GamesList list({game("a.nes", "Alpha", 1), game("b.nes", "Bravo", 1), game("c.nes", "Charlie", 1),
                  game("d.nes", "Delta", 1)});
  struct Drop {
    std::size_t from, before, to;
  };
  // Before a row above: its place; before a row below: the place above it, as the row leaves a gap; past the end: last.
  for (const Drop d : {Drop{3, 0, 0}, Drop{0, 3, 2}, Drop{0, 1, 0}, Drop{1, 1, 1}, Drop{0, 4, 3}, Drop{2, 99, 3}})
    EXPECT_EQ(list.drop_place(d.from, d.before), d.to) << d.from << " before " << d.before;

  struct Step {
    std::size_t from;
    int by;
    const char* filter;
    std::optional<std::size_t> to;
  };
  for (const Step s : {Step{1, -1, "", 0}, Step{1, 1, "", 2}, Step{0, -1, "", std::nullopt}, Step{3, 1, "", std::nullopt},
                       // "l" shows Alpha, Charlie and Delta: Bravo is passed over both ways.
                       Step{2, -1, "L", 0}, Step{0, 1, "l", 2}, Step{3, -1, "l", 2},
                       // Nothing shown that way.
                       Step{1, 1, "alpha", std::nullopt}, Step{9, 1, "", std::nullopt}})
    EXPECT_EQ(list.next_shown(s.from, s.by, s.filter), s.to) << s.from << " by " << s.by << " filter " << s.filter;
}

// The list a List Menu run gives, saved unedited, is the run's own menu; edited, the run takes the edits.
TEST(GamesListTest, ARunBuildsItAndARunTakesWhatItSaves) {
  fixtures::TempDir dir;
  const std::string roms = dir.file("roms");
  fixtures::make_dir(roms);
  for (const char* name : {"Alpha (U).nes", "Bravo.nes", "Charlie.nes"})
    fixtures::write_file(roms + "/" + name, fixtures::make_ines(0, 1, 1, static_cast<std::uint32_t>(name[0])));
  tolvmm::Settings settings;
  settings.rompath = roms;
  settings.varsfile = dir.file("none.txt");
  settings.number = true;

  fixtures::RecordingReporter shown;
  tolvmm::PreparedGames gathered(shown);
  ASSERT_TRUE(tolvmm::run_action(tolvmm::Action::ListMenu, settings, gathered));
  GamesList list(gathered.games());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.row(0).title, "Alpha");
  EXPECT_EQ(list.row(0).size, 16384u + 8192u + 16u);

  list.set_included(1, false);
  list.set_title(2, "The Third");
  list.move(2, 0);
  const std::string path = dir.file("games.txt");
  fixtures::write_text(path, tolvmm::games_file_text(list.games_file()));

  std::vector<tolvmm::ListedGame> listed;
  std::string reason;
  ASSERT_TRUE(tolvmm::read_games_file(path, listed, reason)) << reason;
  fixtures::RecordingReporter again;
  tolvmm::RunOptions options;
  options.games = &listed;
  options.games_path = path;
  ASSERT_TRUE(tolvmm::run_action(tolvmm::Action::ListMenu, settings, again, options));
  EXPECT_EQ(again.log, "Games from the games file " + path + "\r\nTesting Menu Output...........\r\nVariables file "
                       "not found, variables won't be added / names looked up...\r\n1. The Third\r\n2. Alpha\r\nDone!\r\n");
}

}  // namespace
