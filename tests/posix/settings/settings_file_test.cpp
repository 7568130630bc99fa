// The settings file: reading every key form, the start-up rules for rompath, the exact text written, failed saves.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/settings_start.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using namespace std::string_literals;

using SettingsFileTest = SettingsStartTest;

// An absolute folder stands, a relative one goes under program_dir(), and a missing final
// separator is added: "roms" and "roms/" both end as program_dir() + "roms/". A lone "." means the
// program folder itself, but ".x" is an ordinary folder name, so a leading dot alone must not
// trigger that rule.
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
    // substr(1) drops the mark, so "@roms/" becomes program_dir() followed by "roms/". No
    // separator is put between them, so program_dir() has to end in one.
    if (!expected.empty() && expected[0] == '@') expected = program_dir() + expected.substr(1);
    EXPECT_EQ(start_with(c.line).rompath, expected) << c.line;
  }
}

// One character decides, so "10" and "1yes" are on, while " 1" is off because that character is a
// space. An empty value is off too, even for a switch that defaults to on.
TEST_F(SettingsFileTest, SwitchIsOnWhenTheCharacterAfterTheEqualsSignIsOne) {
  // The two switches have opposite defaults, number off and usevars on. That tells a line that was
  // ignored (false, true) from one that was read as off (false, false).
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

// The first "=" ends the key and later ones belong to the value, so "splashfile=a=b.raw" gives
// "a=b.raw". An empty value replaces the default instead of falling back to it, and the unknown
// key "other" is passed over.
TEST_F(SettingsFileTest, FileNamesTakeTheWholeValueSpacesIncluded) {
  const Settings s = start_with(
      "tolvane= my emu.gba \nromfile=\nvarsfile=/lists/vars.txt\r\nsplashfile=a=b.raw\nother=1\n");
  EXPECT_EQ(s.emulator_image, " my emu.gba ");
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
  // True here means the file was found; a missing file gives false and the defaults.
  EXPECT_TRUE(startup_settings(back, dir.file("tolvmmw.ini"), reporter));
  // Comparing the formatted text covers every setting the file can hold in one check.
  EXPECT_EQ(format_settings(back), format_settings(s));
}

TEST_F(SettingsFileTest, EveryLineIsReadWholeWhateverItsLength) {
  // The tail of a long comment is no line of its own, whatever it spells.
  const std::string comment = "# " + std::string(197, 'x') + "romfile=/emu/tolvane.gba " + std::string(5000, 'y');
  Settings s = start_with(comment + "\n" + "# " + std::string(300, 'c') + "number=1\n");
  EXPECT_EQ(s.romfile, "TolvaneMenu.gba");
  EXPECT_FALSE(s.number);
  EXPECT_EQ(log_text(), "");

  // Values up to what a field holds are taken whole, CR LF line ends included.
  const std::string longest(kPathFieldMax, 't');
  // The folder here is 1 + (kPathFieldMax - 2) + 1 = kPathFieldMax characters and already ends in
  // its separator, so nothing is added to it.
  s = start_with("tolvane=" + longest + "\r\nromfile=" + longest + "\nrompath=/" + std::string(kPathFieldMax - 2, 'r') +
                 "/\r\n");
  EXPECT_EQ(s.emulator_image, longest);
  EXPECT_EQ(s.romfile, longest);
  EXPECT_EQ(s.rompath, "/" + std::string(kPathFieldMax - 2, 'r') + "/");
  EXPECT_EQ(log_text(), "");
}

// An overlong value is dropped whole, not cut, because a shortened path would name some other
// file. The field keeps what it had: an earlier line's value such as "mine.gba", or the default.
// The varsfile case also has no line feed, so the length rule must hold at the end of the file as
// well.
TEST_F(SettingsFileTest, AValueLongerThanItsFieldIsIgnoredAndNamed) {
  const std::string too_long(kPathFieldMax + 1, 'v');
  struct Case {
    std::string text;
    // A pointer to member lets one loop check a different field for each case.
    std::string Settings::*field;
    std::string expected;
    std::string key;
  };
  const Case cases[] = {
      {"tolvane=" + too_long + "\n", &Settings::emulator_image, "tolvane.gba", "tolvane"},
      {"romfile=mine.gba\nromfile=" + too_long + "\r\n", &Settings::romfile, "mine.gba", "romfile"},
      {"varsfile=" + too_long + std::string(100000, 'w'), &Settings::varsfile, "TolvaneVarsList.txt", "varsfile"},
      {"splashfile=" + too_long + "\n", &Settings::splashfile, "splash.raw", "splashfile"},
      {"rompath=/games/\nrompath=" + too_long + "\n", &Settings::rompath, "/games/", "rompath"},
      {"rompath=/" + too_long + "/\n", &Settings::rompath, program_dir(), "rompath"},
  };
  for (const Case& c : cases) {
    // The log gathers across cases; without this the exact comparison below would also see the
    // earlier cases' messages.
    reporter.clear();
    const Settings s = start_with(c.text);
    EXPECT_EQ(s.*c.field, c.expected) << c.key;
    EXPECT_EQ(log_text(), "The ini file value of " + c.key + " is too long, ignored\r\n") << c.key;
  }
}

// A settings file that is no file (a FIFO would block the start for ever, a device would be read without end) is
// passed over as a missing one.
TEST_F(SettingsFileTest, ASettingsFileThatIsNotARegularFileIsNotFound) {
  ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder.ini").c_str(), 0700), 0);
  for (const std::string& path : {dir.file("fifo.ini"), dir.file("folder.ini"), std::string("/dev/zero")}) {
    // The read happens in a child process so that a start that blocks on the FIFO, or reads the
    // device without end, shows up as r.hung and does not stall the whole test program.
    const fixtures::ChildResult r = fixtures::run_in_child(
        [&](fixtures::RecordingReporter& out) {
          Settings s;
          startup_settings(s, path, out);
          // The child's exit status carries the result back: 0 when romfile still has its default.
          return s.romfile == "TolvaneMenu.gba" ? 0 : 1;
        },
        20);
    EXPECT_FALSE(r.hung) << path;
    EXPECT_TRUE(r.exited && r.status == 0) << path;
    EXPECT_EQ(r.log, "\r\nThe ini file " + path + " not found, using default settings\r\n") << path;
  }
}

TEST_F(SettingsFileTest, ANulByteEndsItsLine) {
  // The s suffix keeps the embedded NUL bytes; a plain literal converted to std::string would stop
  // at the first one. The text after a NUL does not count towards the length either: varsfile has
  // kPathFieldMax characters before it and 500 after, and is still accepted. Reading resumes at
  // the next line feed, so number=1 is seen.
  const Settings s = start_with("romfile=menu.gba\0junk\nnumber=1\n# x\0\nvarsfile="s + std::string(kPathFieldMax, 'v') +
                                "\0"s + std::string(500, 'z') + "\n");
  EXPECT_EQ(s.romfile, "menu.gba");
  EXPECT_TRUE(s.number);
  EXPECT_EQ(s.varsfile, std::string(kPathFieldMax, 'v'));
}

TEST_F(SettingsFileTest, MissingFileLogsAndKeepsTheDefaults) {
  Settings s;
  // Set against its default on purpose: startup_settings must reset what the caller passes in, not
  // just leave it alone when there is no file.
  s.number = true;
  EXPECT_FALSE(startup_settings(s, dir.file("absent.ini"), reporter));
  EXPECT_EQ(log_text(), "\r\nThe ini file " + dir.file("absent.ini") + " not found, using default settings\r\n");
  EXPECT_FALSE(s.number);
  EXPECT_TRUE(s.lookupname);
  EXPECT_TRUE(s.cleanlist);
  EXPECT_TRUE(s.usevars);
  EXPECT_FALSE(s.showsmall || s.padsize || s.usesplash);
  EXPECT_EQ(s.rompath, program_dir());
  EXPECT_EQ(s.emulator_image, "tolvane.gba");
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
  s.emulator_image = "emu.gba";
  ASSERT_TRUE(save_settings(s, dir.file("out.ini")));
  // The comparison is byte for byte, so comments, blank lines, key order and bare line feeds are
  // all part of the format. Fields not set above appear with their defaults.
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
  // Every switch is given the opposite of its default, so a key lost in writing or reading shows
  // as a difference.
  s.number = s.showsmall = s.padsize = s.usesplash = true;
  s.lookupname = s.cleanlist = s.usevars = false;
  s.rompath = "/games/nes";  // stored without its separator, it comes back with one
  s.emulator_image = "/emu/tolvane v2.gba";
  s.romfile = "out.gba";
  s.varsfile = "vars.txt";
  // An empty name has to come back empty, not as the default "splash.raw".
  s.splashfile = "";
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));
  Settings back;
  startup_settings(back, dir.file("tolvmmw.ini"), reporter);
  Settings expected = s;
  expected.rompath = "/games/nes/";
  EXPECT_EQ(format_settings(back), format_settings(expected));
}

// Values sit at the edge of what the file can carry. The folder may hold kPathFieldMax characters
// without its final separator, and so one more with it.
TEST_F(SettingsFileTest, WhatIsWrittenIsReadBackUnchanged) {
  Settings s;
  s.number = s.usesplash = true;
  s.rompath = "/" + std::string(kPathFieldMax - 1, 'r');  // the separator reading adds takes it to 260
  s.emulator_image = std::string(kPathFieldMax, 't');
  // The prefix is 10 characters, so the name is kPathFieldMax - 1 long. Its CR is inside the value
  // and must survive, as must the one that starts splashfile; CRs just before the line end are the
  // ones dropped.
  s.romfile = "/out\r dir/" + std::string(kPathFieldMax - 11, 'o');
  s.varsfile = std::string(kPathFieldMax - 1, 'v') + "=";
  s.splashfile = "\rsplash";
  Settings expected = s;
  expected.rompath += "/";
  // The first cycle adds the separator to rompath. The second saves that longer folder, which must
  // be accepted and come back without a further change.
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini"))) << cycle;
    Settings back;
    startup_settings(back, dir.file("tolvmmw.ini"), reporter);
    EXPECT_EQ(format_settings(back), format_settings(expected)) << cycle;
    EXPECT_EQ(log_text(), "");
    s = back;
  }
}

// A failed save is told by the front end (the window's box, tolvmm's status), never logged.
class SaveFailureTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, before anything is written to the folder that ini() points into.
    SettingsFileTest::SetUp();
    fixtures::write_text(ini(), old_text);
  }
  std::string ini() const { return dir.file("tolvmmw.ini"); }
  // The old file is there byte for byte, and nothing else is.
  void expect_old_file_kept(const std::string& label) {
    EXPECT_EQ(fixtures::read_text(ini()), old_text) << label;
    // Listing the folder catches a temporary file left by a failed save. A test using this check
    // must therefore add nothing else to dir.
    EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{"tolvmmw.ini"}) << label;
  }

  const std::string old_text = "number=1\nrompath=/old/\n# the file as it was\n";
};

TEST_F(SaveFailureTest, UnwritableFileShowsTheWarning) {
  // The two paths fail at different stages: the first has no folder to create a file in, while
  // /dev/full opens but refuses the data with a no-space error.
  EXPECT_FALSE(save_settings(Settings{}, dir.file("no/such/folder/tolvmmw.ini")));
  EXPECT_FALSE(save_settings(Settings{}, "/dev/full"));
  expect_old_file_kept("");
  EXPECT_EQ(log_text(), "");
  EXPECT_EQ(std::string(kUnableToSaveIni), "Unable To Save INI File");
}

// Each value would read back differently, so the save is refused before the old file is touched. A
// line feed would start a new line, and the first case would then set romfile; a final CR would be
// stripped; a NUL would end the line; an overlong value would be ignored on reading.
TEST_F(SaveFailureTest, AValueTheFileCannotGiveBackIsNotSaved) {
  struct Case {
    const char* label;
    std::string Settings::*field;
    std::string value;
  };
  const Case cases[] = {
      {"line feed in the folder", &Settings::rompath, "/games\nromfile=/emu/tolvane.gba\n/"},
      {"line feed in a file name", &Settings::romfile, "menu\n.gba"},
      {"CR at the end of a file name", &Settings::emulator_image, "emu.gba\r"},
      {"CR at the end of the folder", &Settings::rompath, "/games\r"},
      {"NUL in a file name", &Settings::splashfile, "splash\0.raw"s},
      {"file name too long", &Settings::varsfile, std::string(kPathFieldMax + 1, 'v')},
      {"folder too long", &Settings::rompath, "/" + std::string(kPathFieldMax, 'r')},
      {"folder too long with its separator", &Settings::rompath, "/" + std::string(kPathFieldMax, 'r') + "/"},
  };
  for (const Case& c : cases) {
    Settings s;
    // A valid folder first, so that the field under test is the one reason for refusal.
    s.rompath = "/games/";
    s.*c.field = c.value;
    EXPECT_FALSE(save_settings(s, ini())) << c.label;
    expect_old_file_kept(c.label);
  }
}

// Runs save_settings in a child whose files may not grow past limit bytes, as on a full disk; true when it reported
// the failure.
bool save_fails_under_file_size_limit(const Settings& settings, const std::string& path, rlim_t limit) {
  // The limit is set in a child because it applies to the whole process and, with the hard limit
  // lowered too, an unprivileged process could not raise it again.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child,
    // so save_settings gets to report it. _exit then leaves without running the test program's
    // exit handlers.
    const bool saved = save_settings(settings, path);
    ::_exit(!saved ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives false, so a crash does not pass for a reported failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SaveFailureTest, AFullDiskKeepsTheOldFile) {
  // The default text is longer than 500 bytes: limit 0 stops the first byte, while 100 and 500
  // stop the save partway through.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{500}}) {
    EXPECT_TRUE(save_fails_under_file_size_limit(Settings{}, ini(), limit)) << limit;
    expect_old_file_kept(std::to_string(limit));
  }
}

TEST_F(SaveFailureTest, AFolderInTheWayOfTheFileKeepsItAndLeavesNothing) {
  fixtures::make_dir(dir.file("sub"));
  fixtures::make_dir(dir.file("sub/tolvmmw.ini"));
  // A folder cannot be replaced by a file, so the save fails late, and the listing below shows
  // that no temporary file stays beside it.
  EXPECT_FALSE(save_settings(Settings{}, dir.file("sub/tolvmmw.ini")));
  EXPECT_EQ(fixtures::list_names(dir.file("sub")), std::vector<std::string>{"tolvmmw.ini"});
}

TEST_F(SettingsFileTest, SavingReplacesTheFileWholeKeepingItsLinkAndPermissions) {
  fixtures::make_dir(dir.file("real"));
  const std::string target = dir.file("real/settings.ini");
  // The old content is longer than the new text, so any tail left from it would show in the
  // comparison.
  fixtures::write_text(target, std::string(5000, '#') + "\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // The save goes through a symbolic link. Renaming a new file over the link's own path would turn
  // the link into a regular file and leave the target stale.
  ASSERT_EQ(::symlink(target.c_str(), dir.file("tolvmmw.ini").c_str()), 0);

  Settings s;
  s.rompath = "/games/";
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));

  struct stat st {};
  // lstat looks at the link itself; the stat below follows it to the target, whose permission bits
  // must still be 0640.
  ASSERT_EQ(::lstat(dir.file("tolvmmw.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(fixtures::read_text(target), format_settings(s));
  // The target's folder is checked too, since a temporary file could have been left there.
  EXPECT_EQ(fixtures::list_names(dir.file("real")), std::vector<std::string>{"settings.ini"});
}

TEST(ResolvePathTest, AbsoluteNamesStandAndOthersGoUnderTheProgramFolder) {
  // The folder is given with its final separator and names are joined straight onto it, which is
  // why an empty name resolves to the folder itself.
  set_program_dir("/opt/tolvmm/");
  EXPECT_EQ(resolve_path("/data/emu.gba"), "/data/emu.gba");
  EXPECT_EQ(resolve_path("emu.gba"), "/opt/tolvmm/emu.gba");
  EXPECT_EQ(resolve_path("sub/emu.gba"), "/opt/tolvmm/sub/emu.gba");
  EXPECT_EQ(resolve_path(""), "/opt/tolvmm/");
  EXPECT_EQ(default_ini_path(), "/opt/tolvmm/tolvmmw.ini");
}

}  // namespace
