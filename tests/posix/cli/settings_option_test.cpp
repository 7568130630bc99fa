// tolvmm --ini: a settings file the user names must be there (or be made by --save, where a link at it leads), is
// never a folder, and never takes the log; and where the ROM folder and the files are when no settings file was
// found.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/examples.h"
#include "support/fixtures.h"

namespace {

using fixtures::TempDir;

// Walks one table of paths through the same quiet list run. Refusals exit with 2 and one line on
// standard error giving the reason, and the readable file gives 0 and silence. A missing file
// together with --save is left to the next test, so no case here may create anything.
TEST(CliSettingsOptionTest, ANamedFileMustBeReadableUnlessSaveCreatesIt) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::make_dir(dir.file("folder.ini"));
  fixtures::write_text(dir.file("present.ini"), "number=1\n");
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here, so a
  // program that simply opened it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
  const std::string missing = dir.file("missing.ini");
  const std::string folder = dir.file("folder.ini");
  struct Case {
    const char* name;
    std::string ini;
    bool save;
    int status;
    std::string err;
  };
  // The folder appears with and without --save because the option excuses only a file that is
  // absent, not one of the wrong kind. The device is /dev/zero, whose reads never end, so it has
  // to be turned down by its type and not by its contents.
  const Case cases[] = {
      {"missing", missing, false, 2,
       "tolvmm: cannot read settings file " + missing + ": No such file or directory\n"},
      {"folder", folder, false, 2, "tolvmm: cannot read settings file " + folder + ": Is a directory\n"},
      {"folder, with --save", folder, true, 2, "tolvmm: cannot read settings file " + folder + ": Is a directory\n"},
      {"a FIFO, never waited on", dir.file("fifo.ini"), false, 2,
       "tolvmm: cannot read settings file " + dir.file("fifo.ini") + ": not a regular file\n"},
      {"a device", "/dev/zero", true, 2, "tolvmm: cannot read settings file /dev/zero: not a regular file\n"},
      {"present", dir.file("present.ini"), false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"list", "--ini", c.ini, "--roms", dir.file("roms"), "-q"};
    if (c.save) args.push_back("--save");
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Checked after every case, not only the first, so a file left behind by any of the runs is
    // caught.
    EXPECT_FALSE(fixtures::file_exists(missing));
  }
  // The run with --save on the folder must not have put a file inside it either.
  EXPECT_EQ(fixtures::list_names(folder), std::vector<std::string>{});
}

// Runs without -q, unlike the test before, because the notice about the missing file belongs to
// the log on standard output; standard error stays empty.
TEST(CliSettingsOptionTest, SaveCreatesAMissingFileAndTheLogSaysItWasNotFound) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  const std::string ini = dir.file("new.ini");
  const auto r = fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // rfind with position 0 can match only at the very start, so a result of 0 means the output
  // begins with this text. The same idiom is used for the prefix checks below.
  EXPECT_EQ(r.out.rfind("\nThe ini file " + ini + " not found, using default settings\n", 0), 0u) << r.out;
  // The line feeds on both sides make this match a whole line, so a longer key ending in number,
  // or a value such as 10, would not pass.
  EXPECT_NE(fixtures::read_text(ini).find("\nnumber=1\n"), std::string::npos);
}

TEST(CliSettingsOptionTest, SaveThroughALinkMakesTheFileWhereTheLinkLeads) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::make_dir(dir.file("dotfiles"));
  const std::string ini = dir.file("tolvmmw.ini");
  // A relative target is resolved from the folder that holds the link, so this leads into
  // dotfiles. The folder exists but the file does not: the link dangles until --save creates its
  // target.
  ASSERT_EQ(::symlink("dotfiles/tolvmmw.ini", ini.c_str()), 0);
  const auto r = fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save", "-q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // lstat looks at the link itself, where stat would follow it and report the new regular file.
  // This catches a save that replaces the link with a file of its own.
  struct stat st {};
  ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(fixtures::read_text(dir.file("dotfiles/tolvmmw.ini")).find("\nnumber=1\n"), std::string::npos);

  // Into a folder that is not there: the reason, and nothing made.
  const std::string lost = dir.file("lost.ini");
  // Here even the target's folder is absent. The run gets past reading, since --save allows a
  // missing file, and fails only when saving: hence status 1 and not the 2 of an unreadable
  // settings file. The message names the link, not its target.
  ASSERT_EQ(::symlink("nowhere/tolvmmw.ini", lost.c_str()), 0);
  const auto failed = fixtures::run_cli({"list", "--ini", lost, "--roms", dir.file("roms"), "--save", "-q"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "tolvmm: cannot save settings file " + lost + ": No such file or directory\n");
  EXPECT_FALSE(fixtures::file_exists(dir.file("nowhere")));
}

TEST(CliSettingsOptionTest, TheLogIsNotSavedOverTheSettingsFileThatSaveMakes) {
  // Refused as a settings file that exists is: the log is not written, and --save then writes the settings.
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  const std::string ini = dir.file("new.ini");
  // Log and settings file are the same file only through this link, which dangles while new.ini is
  // absent, so the clash has to be noticed before either path can be opened.
  ASSERT_EQ(::symlink("new.ini", dir.file("link.log").c_str()), 0);
  const struct {
    const char* label;
    bool exists;
    std::string log;
  } cases[] = {
      {"not there yet", false, ini},
      {"not there yet, another spelling", false, dir.path() + "/./new.ini"},
      {"not there yet, through a link", false, dir.file("link.log")},
      {"there", true, ini},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The previous case's --save left the file in place; without this, only the first case would
    // really start with no settings file.
    std::remove(ini.c_str());
    if (c.exists) fixtures::write_text(ini, "number=0\n");
    const auto r =
        fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save", "--log", c.log});
    EXPECT_EQ(r.status, 1);
    // The spelling with /./ is reported as the plain path, while a link is reported under its own
    // name, not the name it leads to.
    EXPECT_EQ(r.err, "tolvmm: not saving the log to " + (c.log == dir.file("link.log") ? c.log : ini) +
                         ", it is the settings file\n");
    // Starting with the settings header shows that the log did not replace the file. In the last
    // case number=1 also shows that the old number=0 was rewritten, although the run as a whole
    // exits with 1.
    const std::string saved = fixtures::read_text(ini);
    EXPECT_EQ(saved.rfind("# Tolvane Menu Maker ini\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\nnumber=1\n"), std::string::npos) << saved;
  }
}

// The program is copied into a fresh folder because the default settings file is looked for beside
// the executable, and the folder of the built one is not under the test's control.
TEST(CliSettingsOptionTest, WithoutIniTheFileBesideTheProgramMayBeMissing) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::make_dir(dir.file("bin"));
  const std::string program = dir.file("bin/tolvmm");
  std::filesystem::copy_file(TOLVMM_CLI_PATH, program);
  const auto r = fixtures::run_program(program, {"list", "--roms", dir.file("roms")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("\nThe ini file " + dir.file("bin/tolvmmw.ini") + " not found, using default settings\n", 0),
            0u)
      << r.out;
}

// A copy of the program with no settings file beside it (bin/), and a folder to run it in (here/) that holds the
// examples' games, emulator image, variables list and splash picture under their default names.
class CliNoSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::make_dir(bin);
    std::filesystem::copy_file(TOLVMM_CLI_PATH, program);
    fixtures::make_dir(here);
    for (const std::string& name : fixtures::list_names(fixtures::kExamples + "/roms"))
      std::filesystem::copy_file(fixtures::kExamples + "/roms/" + name, here + "/" + name);
    for (const char* name : {"tolvane.gba", "TolvaneVarsList.txt", "splash.raw"})
      std::filesystem::copy_file(fixtures::kExamples + "/" + name, here + "/" + name);
    // Its single game, b.nes, lets a log line tell whether the games came from here or from this
    // folder.
    fixtures::make_dir(other);
    fixtures::write_file(other + "/b.nes", fixtures::make_ines(0, 1, 0, 5));
  }

  fixtures::CliResult run_here(const std::vector<std::string>& args) const {
    return fixtures::run_program(program, args, {}, here);
  }

  // Members are initialised in the order declared, and each string below is built from dir or from
  // bin. Moving dir or bin further down would use it before it is constructed.
  TempDir dir;
  const std::string bin = dir.file("bin");
  const std::string program = bin + "/tolvmm";
  const std::string here = dir.file("here");
  const std::string other = dir.file("other");
  const std::string not_found = "\nThe ini file " + bin + "/tolvmmw.ini not found, using default settings\n";
};

TEST_F(CliNoSettingsFileTest, TheRomFolderAndEveryFileAreTakenFromTheCurrentFolder) {
  auto r = run_here({"list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(not_found + "Listing roms in " + here + "/...........\nBrick Wall (PD) [b1].nes\n", 0), 0u)
      << r.out;

  // The same menu ROM as the one made with every name given, and the log says where it went.
  r = run_here({"make", "--use-splash", "-q", "--log", "make.log"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The reference run names every path and a settings file that exists, so it relies on no default
  // folder. Equal bytes then show that the defaults picked the same inputs.
  const std::vector<std::string> named = {"make", "--ini", dir.file("empty.ini"), "--roms", here, "--emulator",
                                          here + "/tolvane.gba", "--vars", here + "/TolvaneVarsList.txt", "--splash",
                                          here + "/splash.raw", "--out", dir.file("named.gba"), "--use-splash", "-q"};
  fixtures::write_text(dir.file("empty.ini"), "");
  ASSERT_EQ(fixtures::run_cli(named).status, 0);
  EXPECT_EQ(fixtures::read_file(here + "/TolvaneMenu.gba"), fixtures::read_file(dir.file("named.gba")));
  const std::string log = fixtures::read_text(here + "/make.log");
  // The log file has CR LF line ends, unlike standard output. The relative make.log was itself
  // resolved against the current folder.
  EXPECT_NE(log.find("\r\nDone! " + here + "/TolvaneMenu.gba ready to flash.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found!"), std::string::npos) << log;  // no splash, list or emulator missing
}

// Only the games folder is named; emulator, output and log must still come from the current
// folder. Variables and name lookup are off, which keeps the log short enough to compare whole,
// with the game shown as b after its file name.
TEST_F(CliNoSettingsFileTest, AnOptionNamesItsOwnAndTheOthersStayInTheCurrentFolder) {
  const auto r = run_here({"make", "--roms", other, "--no-use-vars", "--no-lookup-names", "-q", "--log", "make.log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::read_text(here + "/make.log"),
            fixtures::crlf(not_found + "Adding Rom b\nDone! " + here + "/TolvaneMenu.gba ready to flash.\n"));
  const fixtures::Bytes rom = fixtures::read_file(here + "/TolvaneMenu.gba");
  const fixtures::Bytes emulator = fixtures::read_file(here + "/tolvane.gba");
  // Must stop the test on failure: the comparison below walks the emulator's full length through
  // rom and would run past the end of a shorter one.
  ASSERT_GT(rom.size(), emulator.size());
  EXPECT_TRUE(std::equal(emulator.begin(), emulator.end(), rom.begin()));
}

TEST_F(CliNoSettingsFileTest, ASettingsFileThatIsReadKeepsTheProgramsFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string log_start;
  };
  // Holds no rompath line, so the folder listed shows which default applies once a settings file
  // has been read.
  fixtures::write_text(dir.file("named.ini"), "number=1\n");
  const Case cases[] = {
      // The file beside the program, without a rompath line: the design's default, the program's folder.
      {"beside the program", {"list"}, "Listing roms in " + bin + "/...........\nNo roms found in dir\n"},
      {"named with --ini", {"list", "--ini", dir.file("named.ini")},
       "Listing roms in " + bin + "/...........\nNo roms found in dir\n"},
      // Named with --ini and made by --save, it was not found: the current folder, which the new file then keeps.
      {"made by --save", {"list", "--ini", dir.file("new.ini"), "--save"},
       "\nThe ini file " + dir.file("new.ini") + " not found, using default settings\nListing roms in " + here +
           "/...........\nBrick Wall (PD) [b1].nes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A lone command word marks the case without --ini, the only one that needs a file beside the
    // program. A new case with one argument would get that file too.
    if (c.args.size() == 1) fixtures::write_text(bin + "/tolvmmw.ini", "number=1\n");
    const auto r = run_here(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(c.log_start, 0), 0u) << r.out;
    // Removing a file that is not there is no error, so this also runs after the cases that never
    // wrote one.
    std::filesystem::remove(bin + "/tolvmmw.ini");
  }
  // Written by the last case. The defaults are stored as full paths under the current folder, so a
  // later run that reads this file no longer depends on where it is started.
  const std::string saved = fixtures::read_text(dir.file("new.ini"));
  for (const std::string& line : {"\nrompath=" + here + "/\n", "\ntolvane=" + here + "/tolvane.gba\n",
                                  "\nromfile=" + here + "/TolvaneMenu.gba\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
}

}  // namespace
