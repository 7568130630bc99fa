// The cartridge's size and the split switch in the run strip: Make Rom and Check Size as tolvmm make and size with
// --cart-size and --split, the choices kept in the window's own settings file, never in tolvmmw.ini.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ui/cart_choice.h"
#include "ui/control_template.h"
#include "support/settings_keys.h"
#include "ui/cart_run_cases.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using namespace control_id;
using fixtures::Bytes;
using window_test::WindowTest;

// Every file of a folder and its bytes.
std::map<std::string, Bytes> files_in(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : fixtures::list_names(folder)) files[name] = fixtures::read_file(folder + "/" + name);
  return files;
}

class CartChoiceTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    roms = dir.file("roms");
    out = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out);
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    // Seven games of 1 MiB: three fit beside the emulator in 4 MiB and the fourth would not, so a split makes three
    // parts (3, 3 and 1 games); all seven fit in 8 MiB.
    for (int i = 0; i < 7; ++i)
      fixtures::write_file(roms + "/Game " + std::to_string(i) + ".nes",
                           fixtures::make_ines(0, 64, 0, static_cast<std::uint32_t>(i)));
    fixtures::write_text(ini(), "number=1\nusevars=0\nlookupname=0\nrompath=" + roms + "\ntolvane=" +
                                    dir.file("emu.gba") + "\nromfile=" + out + "/menu.gba\n");
  }

  QComboBox* sizes() const { return window->findChild<QComboBox*>(QString::fromLatin1(kCartSizeName)); }
  QCheckBox* split() const { return window->findChild<QCheckBox*>(QString::fromLatin1(kSplitName)); }
  QString strip() const { return window->findChild<QProgressBar*>(QString::fromLatin1(kProgressBarName))->text(); }

  // tolvmm's run of the command with the options on the same settings: its log, and the files it left in out/.
  std::pair<std::string, std::map<std::string, Bytes>> cli_run(const char* command, std::vector<std::string> options) {
    std::vector<std::string> args = {command, "--ini", ini(), "-q", "--log", dir.file("cli log.txt")};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = fixtures::run_cli(args);
    EXPECT_FALSE(fixtures::read_text(dir.file("cli log.txt")).empty()) << r.err;
    auto result = std::make_pair(fixtures::read_text(dir.file("cli log.txt")), files_in(out));
    for (const auto& [name, bytes] : result.second) std::remove((out + "/" + name).c_str());
    return result;
  }

  std::string window_ini() const { return dir.file("config/tolvmm/window.ini"); }

  std::string roms, out;
};

TEST_F(CartChoiceTest, MakeRomAndCheckSizeDoWhatTolvmmDoesWithTheSameChoices) {
  for (const ui_test::CartRunCase& c : ui_test::kCartRunCases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.choice) + (c.split ? " split" : ""));
    const auto [cli_log, cli_files] = cli_run(c.command, c.options);
    EXPECT_EQ(cli_files.size(), c.files);

    open_window();
    clear_log();
    sizes()->setCurrentIndex(c.choice);
    split()->setChecked(c.split);
    click(c.action);
    EXPECT_EQ(log_text(), cli_log);
    const std::map<std::string, Bytes> files = files_in(out);
    EXPECT_EQ(files, cli_files);
    EXPECT_TRUE(strip().endsWith(QString::fromLatin1(c.strip_end))) << strip().toStdString();
    for (const auto& [name, bytes] : files) std::remove((out + "/" + name).c_str());
    delete window.data();
  }
}

TEST_F(CartChoiceTest, EachPartIsTheRomOfAFolderOfOnlyItsGames) {
  open_window();
  sizes()->setCurrentIndex(0);
  split()->setChecked(true);
  click(kMakeRom);
  const std::map<std::string, Bytes> parts = files_in(out);
  ASSERT_EQ(parts.size(), 3u);
  // The window after the split: the part lines at the log's end, the strip's count.
  const std::filesystem::path shots = TOLVMM_SCREENSHOT_DIR;
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(window->grab().save(QString::fromStdString((shots / "main-window-split.png").string())));
  delete window.data();

  const int first_of_part[] = {0, 3, 6, 7};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    const std::string alone = dir.file("part" + std::to_string(k + 1));
    fixtures::make_dir(alone);
    for (int i = first_of_part[k]; i < first_of_part[k + 1]; ++i) {
      const std::string name = "/Game " + std::to_string(i) + ".nes";
      fixtures::write_file(alone + name, fixtures::read_file(roms + name));
    }
    const auto r = fixtures::run_cli({"make", "--ini", ini(), "-q", "--roms", alone, "--out", alone + ".gba"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes& part = parts.at("menu-" + std::to_string(k + 1) + ".gba");
    EXPECT_LE(part.size(), 4u * 1048576);
    EXPECT_EQ(part, fixtures::read_file(alone + ".gba"));
  }
}

TEST_F(CartChoiceTest, TheChoicesAreKeptInTheWindowsOwnFileAndTolvmmwIniKeepsItsKeys) {
  MainWindow& w = open_window();
  // Nothing kept yet: 32 MiB and no split, the design's cartridge.
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("32 MiB"));
  EXPECT_FALSE(split()->isChecked());
  EXPECT_EQ(w.cart().size, kCartridgeBytes);
  EXPECT_FALSE(w.cart().split);
  // Chosen from the keyboard: the label's mnemonic reaches the list, the check box has its own.
  QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), sizes());
  QTest::keyClick(sizes(), Qt::Key_Up);
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("16 MiB"));
  QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(window_test::wait_until([&] { return split()->isChecked(); }));
  EXPECT_EQ(w.cart().size, 16u * 1048576);
  EXPECT_TRUE(w.cart().split);
  click(kExit);
  process_deletions();

  const QSettings store(QString::fromStdString(window_ini()), QSettings::IniFormat);
  EXPECT_EQ(store.value(QString::fromLatin1(ui::kCartSizeKey)).toString(), QStringLiteral("16M"));
  EXPECT_EQ(store.value(QString::fromLatin1(ui::kSplitKey)).toString(), QStringLiteral("true"));
  // tolvmmw.ini holds the design's keys (after its comments) and nothing else.
  const std::string ini_text = fixtures::read_text(ini());
  EXPECT_EQ(fixtures::settings_file_keys(ini_text), fixtures::design_settings_keys()) << ini_text;
  EXPECT_EQ(ini_text.find("cart"), std::string::npos);
  EXPECT_EQ(ini_text.find("split"), std::string::npos);

  // Opened again, the window shows them; a value it does not offer is the default.
  open_window();
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("16 MiB"));
  EXPECT_TRUE(split()->isChecked());
  delete window.data();
  {
    QSettings edit(QString::fromStdString(window_ini()), QSettings::IniFormat);
    edit.setValue(QString::fromLatin1(ui::kCartSizeKey), QStringLiteral("12M"));
    edit.setValue(QString::fromLatin1(ui::kSplitKey), QStringLiteral("no"));
  }
  open_window();
  EXPECT_EQ(sizes()->currentText(), QStringLiteral("32 MiB"));
  EXPECT_FALSE(split()->isChecked());
}

TEST_F(CartChoiceTest, TheGamesListCountsAgainstTheChosenCartridge) {
  MainWindow& w = open_window();
  sizes()->setCurrentIndex(1);
  QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(kGamesButtonName)), Qt::LeftButton);
  ASSERT_TRUE(window_test::wait_until([&] { return w.games_dialog() != nullptr && !w.run_going(); }));
  const auto total = [&] {
    return w.games_dialog()->findChild<QLabel*>(QStringLiteral("games_total"))->text().toStdString();
  };
  EXPECT_EQ(total(), "7 of 7 games, 7.00 MiB of 8 MiB");
  // Changed while the list is open, the total follows.
  sizes()->setCurrentIndex(0);
  EXPECT_EQ(total(), "7 of 7 games, 7.00 MiB of 4 MiB, too large");
}

}  // namespace
