// The settings file: reading every key form, the start-up rules for rompath, the exact text written.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/program_dir.h"
#include "support/fixtures.h"

namespace {

using fixtures::TempDir;

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { set_program_dir(dir.path() + "/"); }

  const std::string& log_text() const { return log.text(); }

  // The start-up sequence over a settings file holding text.
  Settings start_with(const std::string& text) {
    fixtures::write_text(dir.file("tolvmmw.ini"), text);
    Settings s;
    startup_settings(s, dir.file("tolvmmw.ini"), log);
    return s;
  }

  TempDir dir;
  LogText log;
};

TEST_F(SettingsFileTest, RompathIsMadeAbsoluteAtStart) {
  struct Case {
    std::string line;
    std::string expected;  // "@" stands for program_dir()
  };
  const Case cases[] = {
      {"rompath=.\n", "@"},
      {"rompath=roms\n", "@roms/"},
      {"rompath=roms/\n", "@roms/"},
      {"rompath=/games\n", "/games/"},
      {"rompath=/games/\n", "/games/"},
      {"rompath=\n", "/"},  // the root, which the start-up rule keeps
      {"rompath=./\n", "@"},
      {"rompath=.x\n", "@.x/"},
      {"# no rompath line\n", "@"},
      {"rompath=/a\nrompath=/b\n", "/b/"},  // a later line wins whole
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    if (!expected.empty() && expected[0] == '@') expected = program_dir() + expected.substr(1);
    EXPECT_EQ(start_with(c.line).rompath, expected) << c.line;
  }
}

TEST_F(SettingsFileTest, SwitchIsOnWhenTheCharacterAfterTheEqualsSignIsOne) {
  struct Case {
    std::string line;
    bool number;
    bool usevars;
  };
  const Case cases[] = {
      {"number=1\nusevars=1\n", true, true},   {"number=10\nusevars=0\n", true, false},
      {"number=1yes\nusevars=yes\n", true, false}, {"number= 1\nusevars=\n", false, false},
      {"number = 1\nusevars = 0\n", false, true},  // keys "number " and "usevars " are unknown
      {"NUMBER=1\nUSEVARS=0\n", false, true},      // keys are compared with case
      {"number\nusevars\n", false, true},          // no "=": no key
      {"number=1\r\nusevars=0\r\n", true, false},
  };
  for (const Case& c : cases) {
    const Settings s = start_with(c.line);
    EXPECT_EQ(s.number, c.number) << c.line;
    EXPECT_EQ(s.usevars, c.usevars) << c.line;
  }
}

TEST_F(SettingsFileTest, FileNamesTakeTheWholeValueSpacesIncluded) {
  const Settings s = start_with(
      "tolvane= my emu.gba \nromfile=\nvarsfile=/lists/vars.txt\r\nsplashfile=a=b.raw\nother=1\n");
  EXPECT_EQ(s.tolvane, " my emu.gba ");
  EXPECT_EQ(s.romfile, "");
  EXPECT_EQ(s.varsfile, "/lists/vars.txt");
  EXPECT_EQ(s.splashfile, "a=b.raw");
}

TEST_F(SettingsFileTest, CarriageReturnsBeforeTheLineEndAreNotPartOfTheValue) {
  // A file converted to CR LF twice; a CR inside a value is the value's own.
  const Settings s = start_with("romfile=menu.gba\r\r\nvarsfile=v\rw\r\n");
  EXPECT_EQ(s.romfile, "menu.gba");
  EXPECT_EQ(s.varsfile, "v\rw");
  // What was read survives being written and read again.
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));
  Settings back;
  startup_settings(back, dir.file("tolvmmw.ini"), log);
  EXPECT_EQ(format_settings(back), format_settings(s));
}

TEST_F(SettingsFileTest, ALongLineIsReadInPiecesOf199Characters) {
  // The first piece is the line; the rest is read as a line of its own that here names a key.
  const std::string value(250, 'v');
  const std::string rest = "number=1";
  const std::string line = "tolvane=" + std::string(191, 'v') + rest + "\n";
  const Settings s = start_with("tolvane=" + value + "\n" + line);
  EXPECT_EQ(s.tolvane, std::string(191, 'v'));
  EXPECT_TRUE(s.number);
}

TEST_F(SettingsFileTest, MissingFileLogsAndKeepsTheDefaults) {
  Settings s;
  s.number = true;
  startup_settings(s, dir.file("absent.ini"), log);
  EXPECT_EQ(log_text(), "\r\nThe ini file " + dir.file("absent.ini") + " not found, using default settings\r\n");
  EXPECT_FALSE(s.number);
  EXPECT_TRUE(s.lookupname);
  EXPECT_TRUE(s.cleanlist);
  EXPECT_TRUE(s.usevars);
  EXPECT_FALSE(s.showsmall || s.padsize || s.usesplash);
  EXPECT_EQ(s.rompath, program_dir());
  EXPECT_EQ(s.tolvane, "tolvane.gba");
  EXPECT_EQ(s.romfile, "TolvaneMenu.gba");
  EXPECT_EQ(s.varsfile, "TolvaneVarsList.txt");
  EXPECT_EQ(s.splashfile, "splash.raw");
}

TEST_F(SettingsFileTest, WritesTheExactLines) {
  Settings s;
  s.number = true;
  s.usesplash = true;
  s.lookupname = false;
  s.rompath = "/games/nes/";
  s.tolvane = "emu.gba";
  ASSERT_TRUE(save_settings(s, dir.file("out.ini")));
  EXPECT_EQ(fixtures::read_text(dir.file("out.ini")),
            "# Tolvane Menu Maker ini\n"
            "# lines starting with # are comments ignored by program\n"
            "\n"
            "# 1 to use numbering of the menu\n"
            "number=1\n"
            "\n"
            "# 1 to show multibootable roms <190k in the menu\n"
            "showsmall=0\n"
            "\n"
            "# 1 to use names in database for menu\n"
            "lookupname=0\n"
            "\n"
            "# 1 to clean out the ( and [ stuff from GoodNES roms\n"
            "cleanlist=1\n"
            "\n"
            "# 1 to use variables from list\n"
            "usevars=1\n"
            "\n"
            "# 1 to pad file to power of 2 size for multibooting\n"
            "padsize=0\n"
            "\n"
            "# 1 to use splash screen\n"
            "usesplash=1\n"
            "\n"
            "# path to roms use . for current directory\n"
            "rompath=/games/nes/\n"
            "# filenames to use\n"
            "tolvane=emu.gba\n"
            "romfile=TolvaneMenu.gba\n"
            "varsfile=TolvaneVarsList.txt\n"
            "splashfile=splash.raw\n");
}

TEST_F(SettingsFileTest, WriteThenReadRestoresEverySetting) {
  Settings s;
  s.number = s.showsmall = s.padsize = s.usesplash = true;
  s.lookupname = s.cleanlist = s.usevars = false;
  s.rompath = "/games/nes";  // stored without its separator, it comes back with one
  s.tolvane = "/emu/tolvane v2.gba";
  s.romfile = "out.gba";
  s.varsfile = "vars.txt";
  s.splashfile = "";
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));
  Settings back;
  startup_settings(back, dir.file("tolvmmw.ini"), log);
  Settings expected = s;
  expected.rompath = "/games/nes/";
  EXPECT_EQ(format_settings(back), format_settings(expected));
}

TEST_F(SettingsFileTest, AValueTooLongForOneReadComesBackCut) {
  Settings s;
  s.rompath = "/" + std::string(240, 'r') + "/";
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));
  Settings back;
  startup_settings(back, dir.file("tolvmmw.ini"), log);
  // "rompath=" and 191 characters fill the read; the separator is appended to what was read.
  EXPECT_EQ(back.rompath, s.rompath.substr(0, 191) + "/");
}

// The front end tells the failure (the window's box, tolvmm's status); nothing is logged.
TEST_F(SettingsFileTest, UnwritableFileIsAFailure) {
  EXPECT_FALSE(save_settings(Settings{}, dir.file("no/such/folder/tolvmmw.ini")));
  EXPECT_FALSE(save_settings(Settings{}, "/dev/full"));
  EXPECT_FALSE(save_settings(Settings{}, dir.path()));
  EXPECT_EQ(log_text(), "");
  EXPECT_EQ(std::string(kUnableToSaveIni), "Unable To Save INI File");
}

TEST(ResolvePath, AbsoluteNamesStandAndOthersGoUnderTheProgramFolder) {
  set_program_dir("/opt/tolvmm/");
  EXPECT_EQ(resolve_path("/data/emu.gba"), "/data/emu.gba");
  EXPECT_EQ(resolve_path("emu.gba"), "/opt/tolvmm/emu.gba");
  EXPECT_EQ(resolve_path("sub/emu.gba"), "/opt/tolvmm/sub/emu.gba");
  EXPECT_EQ(resolve_path(""), "/opt/tolvmm/");
  EXPECT_EQ(default_ini_path(), "/opt/tolvmm/tolvmmw.ini");
}

}  // namespace
