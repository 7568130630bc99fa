// The action buttons against the command line: the same settings give the same log and the same menu ROM; and
// what the operations change shows in the window and reaches the settings file.
#include <QCheckBox>
#include <algorithm>

#include "settings/settings_file.h"
#include "ui/control_template.h"
#include "window_fixture.h"

using namespace tolvmm;

namespace {

using namespace control_id;
using window_test::GameFolder;
using window_test::WindowTest;

class ActionsTest : public WindowTest {
 protected:
  // The base's SetUp runs first, as the paths below are made from its folder.
  void SetUp() override {
    WindowTest::SetUp();
    games = window_test::make_game_folder(dir.path());
    out = dir.file("out/menu.gba");
    fixtures::make_dir(dir.file("out"));
  }

  // The switches go in front of rompath= with nothing between, so a non-empty argument must end in
  // a newline. With an empty one the text starts at rompath.
  std::string settings_file(const std::string& switches) const {
    return switches + "rompath=" + games.roms + "\ntolvane=" + games.emulator_image + "\nromfile=" + out +
           "\nvarsfile=" + games.vars + "\nsplashfile=" + games.splash + "\n";
  }

  GameFolder games;
  std::string out;
};

// Each case runs the command line first and keeps its log and ROM, then clicks the button in a
// window opened on the same settings file and expects both to be equal.
TEST_F(ActionsTest, EachActionButtonGivesTheLogOfTheCommandLine) {
  const struct {
    int button;
    const char* command;
    const char* switches;
  } cases[] = {
      {kListRoms, "list", "number=1\n"},
      {kListMenu, "menu", "number=1\nshowsmall=1\n"},
      {kListMenu, "menu", "lookupname=0\ncleanlist=0\nusevars=0\n"},
      {kCheckBad, "check", "lookupname=0\n"},
      {kMakeRom, "make", "number=1\nusesplash=1\npadsize=1\n"},
      {kMakeRom, "make", "usevars=0\n"},
      {kCheckSize, "size", "usesplash=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " with " + c.switches);
    fixtures::write_text(ini(), settings_file(c.switches));
    // Removes the ROM of the case before, which would otherwise be read as this command's result.
    std::remove(out.c_str());
    const auto cli = fixtures::run_cli({c.command, "--ini", ini(), "-q", "--log", dir.file("cli log.txt")});
    const std::string cli_log = fixtures::read_text(dir.file("cli log.txt"));
    const fixtures::Bytes cli_rom = fixtures::read_file(out);
    ASSERT_FALSE(cli_log.empty()) << cli.err;
    // The command's ROM is already in memory. With the file gone, a ROM found after the click can
    // only be the window's.
    std::remove(out.c_str());

    clear_log();
    open_window();
    click(c.button);
    EXPECT_EQ(log_text(), cli_log);
    EXPECT_EQ(fixtures::read_file(out), cli_rom);
    // Two empty results would also compare equal, so Make Rom must have produced some bytes for
    // the match to mean anything.
    if (c.button == kMakeRom) {
      EXPECT_FALSE(cli_rom.empty());
    }
    // Ends this window before the next case writes its own settings and opens another.
    delete window.data();
  }
}

TEST_F(ActionsTest, MakeRomWithoutTheSplashClearsUseSplashAndClosingStoresIt) {
  fixtures::write_text(ini(), settings_file("usesplash=1\n"));
  // The settings still name the splash and have its switch on; only the file is gone.
  std::remove(games.splash.c_str());
  MainWindow& w = open_window();
  ASSERT_TRUE(control<QCheckBox>(kUseSplash)->isChecked());
  click(kMakeRom);
  // The run's change has to reach both the settings held by the window and the check box, while
  // the ROM is still written.
  EXPECT_FALSE(w.settings().usesplash);
  EXPECT_FALSE(control<QCheckBox>(kUseSplash)->isChecked());
  EXPECT_TRUE(fixtures::file_exists(out));
  click(kExit);
  // The window goes away through a deferred deletion, which has to be processed before the pointer
  // turns null and the stored file is read.
  process_deletions();
  ASSERT_TRUE(window.isNull());
  // The leading newline makes the match start at the beginning of a line. The text written above
  // had usesplash=1 as its first line, so a match also shows that the file was rewritten.
  EXPECT_NE(fixtures::read_text(ini()).find("\nusesplash=0\n"), std::string::npos);
}

TEST_F(ActionsTest, MakeRomRefusesToWriteOverTheSettingsFileItRead) {
  // The window's own settings file, reached through another spelling: only the window knows it is an input.
  fixtures::write_text(ini(), settings_file(""));
  // The folder has to exist for a path through sub/.. to resolve on systems that look up each
  // part.
  fixtures::make_dir(dir.file("sub"));
  const std::string spelled = dir.file("sub/../tolvmmw.ini");
  std::string text = fixtures::read_text(ini());
  // Only the romfile value changes, and text keeps the exact contents for the comparison after the
  // click.
  text.replace(text.find("romfile=" + out), ("romfile=" + out).size(), "romfile=" + spelled);
  fixtures::write_text(ini(), text);
  open_window();
  clear_log();
  click(kMakeRom);
  // The message repeats the path as the settings spell it, not in its resolved form.
  EXPECT_EQ(log_text(), "Error creating " + spelled + " file, it is the settings file\r\n");
  EXPECT_TRUE(fixtures::read_text(ini()) == text) << "the settings file changed";
  // The settings file itself matches the prefix, so a count of 1 means no other name starts with
  // tolvmmw.ini.
  const auto names = fixtures::list_names(dir.path());
  // No temporary file beside it.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind("tolvmmw.ini", 0) == 0; }),
            1);
}

// One window goes through both directions: Check Bad switches lookupname on from 0, then List
// Menu, with the variables list deleted, switches it off again.
TEST_F(ActionsTest, DatabaseSwitchesTheRunsTurnOnAndOffShowAtOnce) {
  fixtures::write_text(ini(), settings_file("lookupname=0\n"));
  MainWindow& w = open_window();
  ASSERT_FALSE(control<QCheckBox>(kLookupName)->isChecked());
  click(kCheckBad);
  EXPECT_TRUE(w.settings().lookupname);
  EXPECT_TRUE(control<QCheckBox>(kLookupName)->isChecked());

  // Without the variables list a run turns both database switches off.
  std::remove(games.vars.c_str());
  click(kListMenu);
  EXPECT_FALSE(control<QCheckBox>(kLookupName)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(kUseVars)->isChecked());
  EXPECT_FALSE(w.settings().usevars);
}

}  // namespace
