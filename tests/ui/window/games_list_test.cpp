// The window's Games list: opened from the run strip over a List Menu run, edited, saved, and taken by Make Rom.
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

namespace fs = std::filesystem;
using window_test::WindowTest;

class GamesListWindowTest : public WindowTest {
 protected:
  GamesDialog* open_list(MainWindow& w) {
    QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(kGamesButtonName)), Qt::LeftButton);
    EXPECT_TRUE(window_test::wait_until([&] { return w.games_dialog() != nullptr && !w.run_going(); }));
    return w.games_dialog();
  }
  static QString title_at(GamesDialog& d, int row) {
    return d.model().data(d.model().index(row, GamesTableModel::Title), Qt::DisplayRole).toString();
  }
  static QPushButton* button(GamesDialog& d, const char* name) {
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
  }
};

TEST_F(GamesListWindowTest, UncheckRetitleReorderSaveAndMakeRomTakesTheFile) {
  const window_test::GameFolder games = window_test::make_game_folder(dir.path());
  const std::string rom = dir.file("menu.gba");
  fixtures::write_text(ini(), "number=1\nrompath=" + games.roms + "\ntolvane=" + games.emulator_image + "\nvarsfile=" +
                                  games.vars + "\nromfile=" + rom + "\n");
  MainWindow& w = open_window();
  GamesDialog* d = open_list(w);
  ASSERT_NE(d, nullptr);
  GamesTableModel& m = d->model();
  // The menu's games in menu order, with the database's name where it differs from the file's.
  ASSERT_EQ(m.rowCount(), 4);
  EXPECT_EQ(title_at(*d, 0), "Cave Runner Deluxe");
  EXPECT_EQ(m.data(m.index(0, GamesTableModel::DatabaseName), Qt::DisplayRole).toString(), "Cave Runner Deluxe");
  EXPECT_EQ(m.data(m.index(1, GamesTableModel::File), Qt::DisplayRole).toString(), "Odd Mapper (PD).nes");
  EXPECT_EQ(m.data(m.index(1, GamesTableModel::DatabaseName), Qt::DisplayRole).toString(), "");
  const QString all = d->findChild<QLabel*>(QStringLiteral("games_total"))->text();
  EXPECT_TRUE(all.startsWith(QStringLiteral("4 of 4 games, "))) << all.toStdString();

  // Odd Mapper out, Rocket Loop retitled, Star Garden moved up past it, then dragged to the top.
  EXPECT_TRUE(m.setData(m.index(1, GamesTableModel::In), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(m.setData(m.index(2, GamesTableModel::Title), QStringLiteral("Loop the Rocket"), Qt::EditRole));
  d->table()->setCurrentIndex(m.index(3, GamesTableModel::Title));
  QTest::mouseClick(button(*d, "games_up"), Qt::LeftButton);
  EXPECT_EQ(title_at(*d, 2), "Star Garden");
  EXPECT_EQ(d->table()->currentIndex().row(), 2);
  std::unique_ptr<QMimeData> dragged(m.mimeData({m.index(2, GamesTableModel::File)}));
  m.dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {});
  EXPECT_EQ(title_at(*d, 0), "Star Garden");
  EXPECT_EQ(title_at(*d, 1), "Cave Runner Deluxe");
  EXPECT_EQ(title_at(*d, 3), "Loop the Rocket");
  const QString edited = d->findChild<QLabel*>(QStringLiteral("games_total"))->text();
  EXPECT_TRUE(edited.startsWith(QStringLiteral("3 of 4 games, "))) << edited.toStdString();

  // The filter hides what does not match, and Move Up passes over hidden rows.
  auto* filter = d->findChild<QLineEdit*>(QStringLiteral("games_filter"));
  filter->setText(QStringLiteral("ROCKET"));
  EXPECT_TRUE(d->table()->isRowHidden(0));
  EXPECT_FALSE(d->table()->isRowHidden(3));
  filter->clear();
  EXPECT_FALSE(d->table()->isRowHidden(0));

  const std::string saved = dir.file("mine.txt");
  dialogs.answer = saved;
  QTest::mouseClick(button(*d, "games_save"), Qt::LeftButton);
  ASSERT_TRUE(fixtures::file_exists(saved));
  const std::string text = fixtures::read_text(saved);
  EXPECT_NE(text.find("\nStar Garden (PD) [!].nes\tStar Garden\nCave Runner (PD) [b1].nes\tCave Runner Deluxe\n"
                      "Rocket Loop (PD).zip\tLoop the Rocket\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Odd Mapper"), std::string::npos);
  EXPECT_EQ(w.games_file(), saved);
  // Kept in the window's own settings file, never in tolvmmw.ini.
  EXPECT_EQ(stored_games_file(), saved);
  EXPECT_EQ(fixtures::read_text(ini()).find("mine.txt"), std::string::npos);

  d->close();
  clear_log();
  click(control_id::kMakeRom);
  EXPECT_EQ(log_text(), "Games from the games file " + saved +
                            "\r\nAdding Rom 1. Star Garden - Variables |16|-3\r\nAdding Rom 2. Cave Runner Deluxe - "
                            "Variables |2|0\r\nAdding Rom 3. Loop the Rocket\r\nDone! " +
                            rom + " ready to flash.\r\n");

  // Opened again, the list shows the file's choices: its games first, in its order, the others unchecked.
  GamesDialog* again = open_list(w);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(title_at(*again, 2), "Loop the Rocket");
  EXPECT_EQ(again->model().data(again->model().index(3, GamesTableModel::In), Qt::CheckStateRole).toInt(),
            Qt::Unchecked);

  // Use All Games: the file is no longer kept, and Make Rom takes the whole folder again.
  QTest::mouseClick(button(*again, "games_forget"), Qt::LeftButton);
  EXPECT_EQ(w.games_file(), "");
  EXPECT_EQ(stored_games_file(), "");
  again->close();
  clear_log();
  click(control_id::kMakeRom);
  EXPECT_EQ(log_text().rfind("Adding Rom 1. Cave Runner Deluxe", 0), 0u) << log_text();
}

TEST_F(GamesListWindowTest, SaveNeverReplacesAnInput) {
  const window_test::GameFolder games = window_test::make_game_folder(dir.path());
  fixtures::write_text(ini(), "rompath=" + games.roms + "\ntolvane=" + games.emulator_image + "\n");
  MainWindow& w = open_window();
  GamesDialog* d = open_list(w);
  ASSERT_NE(d, nullptr);
  const std::string before = fixtures::read_text(games.emulator_image);
  dialogs.answer = games.emulator_image;
  EXPECT_FALSE(d->save());
  EXPECT_EQ(fixtures::read_text(games.emulator_image), before);
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0].text, "Not saving the games file to " + games.emulator_image + ": it is the emulator image");
  EXPECT_EQ(w.games_file(), "");
}

// 4,096 games: the list is built by the run, and a screenshot of it is kept for a person to look at.
TEST_F(GamesListWindowTest, ScreenshotOfTheListOn4096Games) {
  const std::string roms = dir.file("many");
  fixtures::make_dir(roms);
  const fixtures::Bytes image = fixtures::make_ines(0, 1, 0, 7);
  for (int i = 0; i < 4096; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Homebrew Game %04d (PD).nes", i);
    fixtures::write_file(roms + "/" + name, image);
  }
  fixtures::write_text(ini(), "rompath=" + roms + "\n");
  MainWindow& w = open_window();
  GamesDialog* d = open_list(w);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->model().rowCount(), 4096);
  for (int row = 1; row < 4096; row += 3)
    d->model().setData(d->model().index(row, GamesTableModel::In), Qt::Unchecked, Qt::CheckStateRole);
  // 2731 games of 16400 bytes, each behind its 48-byte header, and no emulator image: more than a cartridge holds.
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("games_total"))->text().toStdString(),
            "2731 of 4096 games, 42.84 MiB of 32 MiB, too large");
  d->table()->scrollTo(d->model().index(2048, 0));
  const fs::path shots = TOLVMM_SCREENSHOT_DIR;
  fs::create_directories(shots);
  ASSERT_TRUE(d->grab().save(QString::fromStdString((shots / "games-list-4096.png").string())));
}

}  // namespace
