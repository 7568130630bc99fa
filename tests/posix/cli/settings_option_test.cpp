// tolvmm --ini: a settings file the user names must be there (or be made by --save), and is never a folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
