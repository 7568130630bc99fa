// Screenshots of the window as it opens on the example folder, after List Menu, after Check Bad and made wide, for a
// person to look at. (The run tests take those of a run going on and of one cancelled.)
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPixmap>
#include <filesystem>

#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

namespace fs = std::filesystem;
using window_test::WindowTest;

TEST_F(WindowTest, ScreenshotsAsItOpensOnTheExamplesAfterListMenuAndCheckBadAndWide) {
  // The examples are copied into the program folder, so that the window may write its settings file there and the
  // names without a folder (tolvane.gba, TolvaneVarsList.txt, splash.raw) are found as a user's would be.
  const fs::path examples = fs::path(TOLVMM_SOURCE_DIR) / "examples";
  if (fs::is_directory(examples / "roms")) {
    fs::copy(examples, dir.path(), fs::copy_options::recursive);
    fixtures::write_text(ini(), fixtures::read_text((examples / "tolvmmw.ini").string()) + "rompath=roms\n");
  } else {
    const window_test::GameFolder games = window_test::make_game_folder(dir.path());
    fixtures::write_text(ini(), "number=1\nshowsmall=1\nrompath=" + games.roms + "\ntolvane=" + games.emulator_image +
                                    "\nvarsfile=" + games.vars + "\nsplashfile=" + games.splash + "\n");
  }
  MainWindow& w = open_window();
  const fs::path shots = TOLVMM_SCREENSHOT_DIR;
  fs::create_directories(shots);
  ASSERT_TRUE(w.grab().save(QString::fromStdString((shots / "main-window.png").string())));

  click(control_id::kListMenu);
  EXPECT_EQ(log_text().rfind("Testing Menu Output...........\r\n", 0), 0u);
  EXPECT_NE(log_text().find("Done!\r\n"), std::string::npos);
  EXPECT_EQ(control<QPlainTextEdit>(control_id::kLog)->toPlainText(), window_test::as_displayed(log_text()));
  ASSERT_TRUE(w.grab().save(QString::fromStdString((shots / "main-window-list-menu.png").string())));

  // Check Bad's alerts in their colour, in a window made larger than the design.
  w.resize(w.minimumSize() + QSize(160, 120));
  click(control_id::kClearLog);
  click(control_id::kCheckBad);
  EXPECT_NE(log_text().find("| Alert - "), std::string::npos);
  ASSERT_TRUE(w.grab().save(QString::fromStdString((shots / "main-window-check-bad.png").string())));

  // Wide: the path fields take the extra width, and the log stays at its end.
  w.resize(w.minimumSize() + QSize(420, 120));
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(QString::fromStdString((shots / "main-window-wide.png").string())));
}

}  // namespace
