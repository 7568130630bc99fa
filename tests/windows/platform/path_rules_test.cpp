// The Windows path rules: what is absolute, the program's folder, the ROM folder's backslash, the search pattern.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "builder/rom_folder.h"
#include "builder/run_action.h"
#include "platform/program_path.h"
#include "settings/program_dir.h"
#include "settings/settings_file.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"
#include "support/settings_start.h"

using namespace tolvmm;

namespace {


// The colon counts only as the second character: "C:" and "C:games" pass, while "roms\C:" has one
// further on and stays relative.
TEST(WindowsPathRulesTest, AbsoluteIsADriveColonOrALeadingBackslash) {
  struct Case {
    const char* path;
    bool absolute;
  };
  const Case cases[] = {
      {"C:\\roms", true}, {"C:", true},       {"z:/tmp", true},       {"\\roms", true},  {"\\\\server\\share", true},
      {"roms", false},    {"/roms", false},   {"roms\\C:", false},    {"", false},       {".\\roms", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::is_absolute_path(c.path), c.absolute) << c.path;
}

TEST(WindowsPathRulesTest, ProgramFolderIsCutAfterTheLastBackslashOrColon) {
  struct Case {
    const char* full;
    const char* dir;
  };
  // The later of the two separators decides. In "Z:\tmp\a:b\x.exe" the cut falls after the last
  // backslash, not after the colon in "a:b"; in "C:tolvmmw.exe" there is only the colon, and "C:"
  // remains.
  const Case cases[] = {
      {"C:\\Tolvane\\tolvmmw.exe", "C:\\Tolvane\\"},
      {"C:tolvmmw.exe", "C:"},
      {"Z:\\tmp\\a:b\\x.exe", "Z:\\tmp\\a:b\\"},
      {"\\tolvmmw.exe", ""},  // the very first character is never the cut
      {"tolvmmw.exe", ""},
      {"/usr/bin/tolvmm", ""},  // a slash is no separator of this rule
  };
  for (const Case& c : cases) EXPECT_EQ(platform::directory_of(c.full), c.dir) << c.full;
}

TEST(WindowsPathRulesTest, ProgramPathNamesTheRunningProgram) {
  const std::string path = platform::program_path();
  // Guards the index below: a drive letter, a colon and a backslash make at least three
  // characters.
  ASSERT_GE(path.size(), 3u) << path;
  EXPECT_EQ(path[1], ':') << path;
  const std::string dir = platform::directory_of(path);
  ASSERT_FALSE(dir.empty()) << path;
  EXPECT_EQ(dir.back(), '\\');
  // The folder keeps its final backslash, so what follows it is the bare file name. This is the
  // name of the test program itself and has to change with it.
  EXPECT_EQ(path.substr(dir.size()), "tolvmm_unit_tests.exe");
  EXPECT_TRUE(fixtures::file_exists(path));
}

TEST(WindowsPathRulesTest, RompathGetsItsBackslash) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A folder that already ends in a backslash stays as it is, and an empty one becomes the single
  // backslash that stands for the drive's root.
  const Case cases[] = {
      {"C:\\roms", "C:\\roms\\"}, {"C:\\roms\\", "C:\\roms\\"}, {"", "\\"}, {"Z:\\tmp\\x\\roms", "Z:\\tmp\\x\\roms\\"},
      {"C:/roms", "C:/roms\\"},  // only the backslash counts as the final separator
  };
  for (const Case& c : cases) {
    std::string folder = c.in;
    add_final_separator(folder);
    EXPECT_EQ(folder, c.out) << c.in;
  }
}

TEST(WindowsPathRulesTest, SearchPatternDoublesTheBackslashOfTheNormalisedFolder) {
  // The pattern adds its own backslash without looking at the folder's end, so a normalised folder
  // gets two before the star.
  EXPECT_EQ(platform::search_pattern("C:\\roms\\"), "C:\\roms\\\\*");
  EXPECT_EQ(platform::search_pattern("\\"), "\\\\*");
}

using WindowsSettingsPathsTest = SettingsStartTest;

TEST_F(WindowsSettingsPathsTest, RompathIsMadeAbsoluteAtStart) {
  struct Case {
    std::string line;
    std::string expected;  // "@" stands for program_dir()
  };
  const Case cases[] = {
      {"rompath=D:\\games\r\n", "D:\\games\\"},
      {"rompath=D:\\games\\\r\n", "D:\\games\\"},
      {"rompath=\r\n", "\\"},  // the root of the current drive, which the start-up rule keeps
      {"rompath=.\r\n", "@"},
      {"rompath=roms\r\n", "@roms\\"},
      {"rompath=\\games\r\n", "\\games\\"},
      {"rompath=C:games\r\n", "C:games\\"},  // drive-relative, but absolute by the rule
      {"rompath=/games\r\n", "@/games\\"},   // a slash makes nothing absolute here
      {"# none\r\n", "@"},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    // With "rompath=roms" the expected "@roms\" becomes the program's folder followed by "roms\";
    // a bare "@" is that folder alone.
    if (expected[0] == '@') expected = program_dir() + expected.substr(1);
    EXPECT_EQ(start_with(c.line).rompath, expected) << c.line;
  }
}

TEST_F(WindowsSettingsPathsTest, ConfiguredNamesResolveAgainstTheProgramFolder) {
  EXPECT_EQ(resolve_path("D:\\emu\\tolvane.gba"), "D:\\emu\\tolvane.gba");
  EXPECT_EQ(resolve_path("\\emu\\tolvane.gba"), "\\emu\\tolvane.gba");
  EXPECT_EQ(resolve_path("tolvane.gba"), dir.path() + "\\tolvane.gba");
  // The leading slash doesn't make the name absolute, so it is joined on unchanged and ends up
  // next to the added backslash.
  EXPECT_EQ(resolve_path("/emu/tolvane.gba"), dir.path() + "\\/emu/tolvane.gba");
  EXPECT_EQ(default_ini_path(), dir.path() + "\\tolvmmw.ini");
}

TEST_F(WindowsSettingsPathsTest, SettingsFileIsWrittenWithCrLfAndReadBack) {
  Settings s;
  s.number = s.padsize = true;
  s.usevars = false;
  s.rompath = "D:\\games\\nes\\";
  s.emulator_image = "C:\\Emulators\\tolvane v2.gba";
  s.splashfile = "splash \xc3\xa9t\xc3\xa9.raw";
  ASSERT_TRUE(save_settings(s, dir.file("tolvmmw.ini")));
  const std::string raw = fixtures::read_text(dir.file("tolvmmw.ini"));
  EXPECT_EQ(raw, fixtures::crlf(format_settings(s)));
  // A doubled CR would appear if the text already had CR LF when a text-mode stream added its own.
  EXPECT_EQ(raw.find("\r\r"), std::string::npos);

  Settings back;
  startup_settings(back, dir.file("tolvmmw.ini"), reporter);
  // Comparing the formatted texts covers every setting that is written to the file, without naming
  // each one here.
  EXPECT_EQ(format_settings(back), format_settings(s));
  EXPECT_EQ(log_text(), "");
}

TEST_F(WindowsSettingsPathsTest, UnreadableFolderShowsThePatternWithTheDoubledBackslash) {
  // The image is there, so the missing ROM folder is the only thing left to complain about.
  fixtures::write_file(dir.file("tolvane.gba"), fixtures::make_bytes(64, 1));
  Settings s;
  s.emulator_image = "tolvane.gba";
  s.rompath = dir.file("gone");
  EXPECT_FALSE(run_action(Action::CheckSize, s, reporter));
  // The folder as the run normalised it, which the front end takes over.
  Settings after = s;
  for (const SettingChange& c : reporter.changes) apply_change(after, c);
  EXPECT_EQ(after.rompath, dir.file("gone") + "\\");
  // The whole log is compared, so this must be its only message. The folder "gone" is first
  // normalised to "gone\", and the pattern then adds "\*", which gives the two backslashes shown.
  EXPECT_EQ(log_text(), "Unable to read files in dir -> " + dir.file("gone") + "\\\\* <- !\r\n");
}

}  // namespace
