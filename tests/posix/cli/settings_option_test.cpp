// tolvmm --ini: a settings file the user names must be there (or be made by --save, where a link at it leads), is
// never a folder, and never takes the log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::TempDir;

TEST(CliSettingsOptionTest, ANamedFileMustBeReadableUnlessSaveCreatesIt) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::make_dir(dir.file("folder.ini"));
  fixtures::write_text(dir.file("present.ini"), "number=1\n");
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
    EXPECT_FALSE(fixtures::file_exists(missing));
  }
  EXPECT_EQ(fixtures::list_names(folder), std::vector<std::string>{});
}

TEST(CliSettingsOptionTest, SaveCreatesAMissingFileAndTheLogSaysItWasNotFound) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  const std::string ini = dir.file("new.ini");
  const auto r = fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("\nThe ini file " + ini + " not found, using default settings\n", 0), 0u) << r.out;
  EXPECT_NE(fixtures::read_text(ini).find("\nnumber=1\n"), std::string::npos);
}

TEST(CliSettingsOptionTest, SaveThroughALinkMakesTheFileWhereTheLinkLeads) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::make_dir(dir.file("dotfiles"));
  const std::string ini = dir.file("tolvmmw.ini");
  ASSERT_EQ(::symlink("dotfiles/tolvmmw.ini", ini.c_str()), 0);
  const auto r = fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save", "-q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  struct stat st {};
  ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(fixtures::read_text(dir.file("dotfiles/tolvmmw.ini")).find("\nnumber=1\n"), std::string::npos);

  // Into a folder that is not there: the reason, and nothing made.
  const std::string lost = dir.file("lost.ini");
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
    std::remove(ini.c_str());
    if (c.exists) fixtures::write_text(ini, "number=0\n");
    const auto r =
        fixtures::run_cli({"list", "--ini", ini, "--roms", dir.file("roms"), "--number", "--save", "--log", c.log});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolvmm: not saving the log to " + (c.log == dir.file("link.log") ? c.log : ini) +
                         ", it is the settings file\n");
    const std::string saved = fixtures::read_text(ini);
    EXPECT_EQ(saved.rfind("# Tolvane Menu Maker ini\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\nnumber=1\n"), std::string::npos) << saved;
  }
}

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

}  // namespace
