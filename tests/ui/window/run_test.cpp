// Runs on their thread, seen from the window: it stays alive and shows the progress, its actions wait for the run,
// Cancel and closing stop it cleanly, and what the run changes reaches the controls.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <set>

#include "ui/control_template.h"
#include "ui/run_end_cases.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

namespace fs = std::filesystem;
using namespace control_id;
using window_test::WindowTest;

// Enough games that a Make Rom reports several times more events than a run may have waiting for the window: it
// cannot end before the window has taken them over in many turns of its event loop.
constexpr int kGames = 1500;

constexpr int kActionButtons[] = {kCheckSize, kCheckBad, kListMenu, kListRoms, kMakeRom};

using fixtures::count_of;

class RunTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    roms = dir.file("games");
    fixtures::make_dir(roms);
    for (int i = 0; i < kGames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/game %04d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_ines(0, 1, 0, static_cast<std::uint32_t>(i)));
    }
    tolvane = dir.file("emulator.gba");
    fixtures::write_file(tolvane, fixtures::make_bytes(3001, 1));
    out = dir.file("out/menu.gba");
    fixtures::make_dir(dir.file("out"));
  }

  std::string settings_file(const std::string& switches) const {
    return switches + "usevars=0\nlookupname=0\nrompath=" + roms + "\ntolvane=" + tolvane + "\nromfile=" + out +
           "\nsplashfile=" + dir.file("no splash.raw") + "\n";
  }

  QProgressBar* progress() { return window->findChild<QProgressBar*>(QString::fromLatin1(kProgressBarName)); }
  QPushButton* cancel_button() { return window->findChild<QPushButton*>(QString::fromLatin1(kCancelButtonName)); }

  // Calls act at every turn of the event loop while a run is going (from a timer of the test), until the run ends.
  void while_running(const std::function<void(int turn)>& act) {
    int turn = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (!window.isNull() && window->run_going()) act(turn++);
    });
    ticker.start();
    EXPECT_TRUE(window_test::wait_until([this] { return window.isNull() || !window->run_going(); }))
        << "the run never ended";
    ticker.stop();
    turns = turn;
  }

  std::string roms, tolvane, out;
  int turns = 0;
};

TEST_F(RunTest, DuringMakeRomTheWindowLivesShowsProgressAndIgnoresTheActions) {
  // The splash is missing: the run turns its switch off, and the check box shows it before the run has ended.
  fixtures::write_text(ini(), settings_file("usesplash=1\n"));
  MainWindow& w = open_window();
  ASSERT_TRUE(control<QCheckBox>(kUseSplash)->isChecked());
  clear_log();

  std::set<int> values;
  bool controls_closed = true;
  bool cancel_open = true;
  bool splash_cleared_during_run = false;
  bool shot = false;
  press(kMakeRom);
  ASSERT_TRUE(w.run_going());
  while_running([&](int turn) {
    values.insert(progress()->value());
    for (int id : kActionButtons) controls_closed = controls_closed && !control<QWidget>(id)->isEnabled();
    for (int id : {kRomPath, kTolvane, kNumber, kUseSplash, kRomPathBrowse})
      controls_closed = controls_closed && !control<QWidget>(id)->isEnabled();
    for (const char* name : {kCartSizeName, kSplitName})
      controls_closed = controls_closed && !w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
    cancel_open = cancel_open && cancel_button()->isEnabled();
    splash_cleared_during_run = splash_cleared_during_run || !control<QCheckBox>(kUseSplash)->isChecked();
    if (turn == 0) {
      // Clicks on every action, a switch and a path field: none of them does anything.
      for (int id : kActionButtons) QTest::mouseClick(control<QWidget>(id), Qt::LeftButton);
      QTest::mouseClick(control<QWidget>(kNumber), Qt::LeftButton);
      QTest::keyClicks(control<QLineEdit>(kTolvane), QStringLiteral("typed"));
    }
    if (!shot && progress()->value() > kGames / 10) {
      const fs::path shots = TOLVMM_SCREENSHOT_DIR;
      fs::create_directories(shots);
      shot = w.grab().save(QString::fromStdString((shots / "main-window-make-rom-running.png").string()));
    }
  });

  EXPECT_GE(turns, 2) << "the window's event loop did not turn during the run";
  EXPECT_GE(values.size(), 3u) << "the progress bar did not advance during the run";
  EXPECT_TRUE(controls_closed);
  EXPECT_TRUE(cancel_open);
  EXPECT_TRUE(splash_cleared_during_run);
  EXPECT_TRUE(shot);

  const std::string log = log_text();
  EXPECT_EQ(count_of(log, "Adding Rom "), kGames);
  EXPECT_EQ(count_of(log, "Done! "), 1) << "a click during the run started another";
  EXPECT_EQ(log.find("Listing roms"), std::string::npos);
  const std::string done = "Done! " + out + " ready to flash.\r\n";
  ASSERT_GE(log.size(), done.size());
  EXPECT_EQ(log.substr(log.size() - done.size()), done);
  EXPECT_EQ(control<QPlainTextEdit>(kLog)->toPlainText(), window_test::as_displayed(log));
  EXPECT_FALSE(w.settings().number);
  EXPECT_EQ(w.settings().emulator_image, tolvane);
  EXPECT_FALSE(w.settings().usesplash);
  // The strip says the run is done, with the whole walk and the bytes written; the bar is empty again.
  EXPECT_EQ(progress()->value(), progress()->minimum());
  const QString strip = progress()->text();
  EXPECT_TRUE(strip.startsWith(QStringLiteral("Done: 1500 of 1500 games, "))) << strip.toStdString();
  EXPECT_TRUE(strip.endsWith(QStringLiteral(" MiB written"))) << strip.toStdString();
  // The run over, everything is open again and Cancel is closed.
  for (int id : kActionButtons) EXPECT_TRUE(control<QWidget>(id)->isEnabled()) << id;
  EXPECT_TRUE(control<QWidget>(kRomPath)->isEnabled());
  for (const char* name : {kCartSizeName, kSplitName})
    EXPECT_TRUE(w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
  EXPECT_FALSE(cancel_button()->isEnabled());
}

TEST_F(RunTest, CancelMidRunLeavesTheEarlierRomAndNoTemporaryFile) {
  fixtures::write_text(ini(), settings_file(""));
  const fixtures::Bytes earlier = fixtures::make_bytes(5000, 7);
  const struct {
    const char* way;
    bool escape;
  } ways[] = {{"Cancel", false}, {"Escape", true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    fixtures::write_file(out, earlier);
    open_window();
    clear_log();
    press(kMakeRom);
    while_running([&](int) {
      if (progress()->value() < 10 || !cancel_button()->isEnabled()) return;
      if (way.escape) {
        QTest::keyClick(window.data(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(cancel_button(), Qt::LeftButton);
      }
    });
    const std::string log = log_text();
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log.substr(log.size() - 11), "Cancelled\r\n");
    EXPECT_EQ(count_of(log, "Cancelled\r\n"), 1);
    EXPECT_EQ(log.find("Done!"), std::string::npos);
    EXPECT_LT(count_of(log, "Adding Rom "), kGames);
    EXPECT_TRUE(control<QPlainTextEdit>(kLog)->toPlainText().endsWith(QStringLiteral("\nCancelled\n")));
    EXPECT_TRUE(fixtures::read_file(out) == earlier) << "the earlier ROM changed";
    EXPECT_EQ(fixtures::list_names(dir.file("out")), std::vector<std::string>{"menu.gba"});
    EXPECT_TRUE(control<QWidget>(kMakeRom)->isEnabled());
    // The strip says the run was cancelled, and how far it had come; the bar is empty again.
    const QString strip = progress()->text();
    EXPECT_TRUE(strip.startsWith(QStringLiteral("Cancelled: "))) << strip.toStdString();
    EXPECT_TRUE(strip.contains(QStringLiteral(" of 1500 games"))) << strip.toStdString();
    EXPECT_FALSE(strip.contains(QStringLiteral("1500 of 1500"))) << strip.toStdString();
    EXPECT_EQ(progress()->value(), progress()->minimum());
    if (!way.escape) {
      const fs::path shots = TOLVMM_SCREENSHOT_DIR;
      fs::create_directories(shots);
      EXPECT_TRUE(window->grab().save(QString::fromStdString((shots / "main-window-cancelled.png").string())));
    }
    delete window.data();
  }
}

// Each run's end replaces what the strip showed before (ui/run_end_cases.h).
TEST_F(RunTest, TheStripSaysHowEachRunEnded) {
  fixtures::write_text(ini(), settings_file(""));
  open_window();
  for (const ui_test::RunEndCase& r : ui_test::kRunEndCases) {
    SCOPED_TRACE(r.strip);
    type_into(kTolvane, dir.file(r.emulator));
    click(r.action);
    EXPECT_EQ(progress()->text().toStdString(), r.strip);
    EXPECT_EQ(progress()->value(), progress()->minimum());
  }
  EXPECT_NE(log_text().find(" not found!"), std::string::npos) << log_text();
}

TEST_F(RunTest, TwoQuickClicksOnMakeRomStartOneRun) {
  fixtures::write_text(ini(), settings_file(""));
  const struct {
    const char* how;
    bool events_between;  // the window's event loop turns between the clicks, as it does for a user's
  } hows[] = {{"one right after the other", false}, {"with the event loop turning between", true}};
  for (const auto& how : hows) {
    SCOPED_TRACE(how.how);
    open_window();
    clear_log();
    auto* make = control<QPushButton>(kMakeRom);
    QTest::mouseClick(make, Qt::LeftButton);
    if (how.events_between) QCoreApplication::processEvents();
    QTest::mouseClick(make, Qt::LeftButton);
    // And the keys a user presses on it again: they reach what has the focus now, which starts nothing and stops
    // nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    wait_for_run();
    EXPECT_EQ(count_of(log_text(), "Adding Rom "), kGames);
    EXPECT_EQ(count_of(log_text(), "Done! "), 1);
    EXPECT_EQ(log_text().find("Cancelled"), std::string::npos);
    // The focus is back on Make Rom.
    EXPECT_EQ(QApplication::focusWidget(), make);
    delete window.data();
  }
}

// The settings file here is a folder, so that each attempt to write it shows the warning box, which counts them.
TEST_F(RunTest, ClosingMidRunCancelsWaitsAndStoresTheSettingsOnce) {
  fixtures::make_dir(ini());
  const struct {
    const char* way;
    void (*close)(MainWindow&);
  } ways[] = {
      {"close box", [](MainWindow& w) { w.windowHandle()->close(); }},
      {"Exit", [](MainWindow& w) { QTest::mouseClick(w.findChild<QWidget*>(QString::number(kExit)), Qt::LeftButton); }},
      {"Ctrl+Q", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    dialogs = {};
    open_window();
    type_into(kRomPath, roms);
    type_into(kTolvane, tolvane);
    type_into(kRomFile, out);
    click(kUseVars);
    click(kLookupName);
    press(kMakeRom);
    bool closed = false;
    while_running([&](int) {
      if (closed || progress()->value() < 10) return;
      closed = true;
      way.close(*window);
    });
    EXPECT_TRUE(closed);
    process_deletions();
    EXPECT_TRUE(window.isNull()) << "the window stayed";
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].text, "Unable To Save INI File");
    EXPECT_TRUE(fixtures::list_names(dir.file("out")).empty()) << "the run left a file";
  }
}

}  // namespace
