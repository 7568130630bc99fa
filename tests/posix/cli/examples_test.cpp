// The bundled examples through tolvmm: the menu preview, the whole menu ROM, Check Bad and Check Size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Runs the command line program on the bundled examples and checks its exit status and the whole
// log it saves. The tests start from the same arguments, made by example_args, and append their
// own, which take effect over an earlier option of the same name. Each works in its own temporary
// folder, so the examples are only read. The exit status tells the outcomes apart: 0 for success,
// 1 for a run that failed, 3 for a check that raised alerts.
const std::string kExamples = std::string(TOLVMM_SOURCE_DIR) + "/examples";

// The command comes first and the options after it, all with full paths, so the result does not
// depend on the folder the tests are run from. Callers append to the end: a second --vars,
// --emulator or --roms there replaces the one given here.
std::vector<std::string> example_args(const std::string& command) {
  return {command,
          "--ini", kExamples + "/tolvmmw.ini",
          "--roms", kExamples + "/roms",
          "--emulator", kExamples + "/tolvane.gba",
          "--vars", kExamples + "/TolvaneVarsList.txt",
          "--splash", kExamples + "/splash.raw",
          "-q"};
}

// The titles are the file names without their tags and extension, so "Brick Wall (PD) [b1].nes"
// shows as "Brick Wall". A title without the star gets two spaces in its place, which keeps the
// numbers in line.
TEST(CliExamplesTest, MenuPreviewsTheTitles) {
  TempDir dir;
  auto args = example_args("menu");
  args.insert(args.end(), {"--log", dir.file("log.txt")});
  const auto r = fixtures::run_cli(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Testing Menu Output...........\r\n"
            "* 1. Brick Wall\r\n"
            "* 2. Cave Runner\r\n"
            "* 3. Mapper Lab\r\n"
            "* 4. Rocket Loop\r\n"
            "  5. Star Garden\r\n"
            "* 6. Tile Puzzle\r\n"
            "Done!\r\n");
}

// The expected ROM is put together here from its parts: emulator image, splash, then one entry for
// each game in menu order. The two numbers of an entry are those the log gives as Variables, such
// as 1 and 4 for Cave Runner. Mapper Lab, unknown to the list, and Tile Puzzle, logged without
// any, get 0 and 0.
TEST(CliExamplesTest, MakeWritesTheWholeMenuRom) {
  TempDir dir;
  const std::string out = dir.file("menu.gba");
  auto args = example_args("make");
  args.insert(args.end(), {"--out", out, "--log", dir.file("log.txt")});
  const auto r = fixtures::run_cli(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Adding Rom * 1. Brick Wall - Variables |3|3\r\n"
            "Adding Rom * 2. Cave Runner - Variables |1|4\r\n"
            "Adding Rom * 3. Mapper Lab - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 4. Rocket Loop - Variables |2|0\r\n"
            "Adding Rom   5. Star Garden - Variables |0|32\r\n"
            "Adding Rom * 6. Tile Puzzle\r\n"
            "Done! " + out + " ready to flash.\r\n");

  // The menu holds the unpacked game and not the archive, so the game is extracted with the unzip
  // tool, which the machine must have. The paths are quoted because the name has spaces and
  // parentheses, which the shell would otherwise interpret.
  ASSERT_EQ(fixtures::run_shell("cd " + fixtures::shell_word(dir.path()) + " && unzip -q " +
                                fixtures::shell_word(kExamples + "/roms/Rocket Loop (PD).zip")), 0);
  const std::string roms = kExamples + "/roms/";
  Bytes expected;
  fixtures::append_aligned(expected, fixtures::read_file(kExamples + "/tolvane.gba"));
  fixtures::append_aligned(expected, fixtures::read_file(kExamples + "/splash.raw"));
  fixtures::append_entry(expected, "* 1. Brick Wall", fixtures::read_file(roms + "Brick Wall (PD) [b1].nes"), 3, 3);
  fixtures::append_entry(expected, "* 2. Cave Runner", fixtures::read_file(roms + "Cave Runner (PD).nes"), 1, 4);
  fixtures::append_entry(expected, "* 3. Mapper Lab", fixtures::read_file(roms + "Mapper Lab (PD).nes"), 0, 0);
  fixtures::append_entry(expected, "* 4. Rocket Loop", fixtures::read_file(dir.file("Rocket Loop (PD).nes")), 2, 0);
  fixtures::append_entry(expected, "  5. Star Garden", fixtures::read_file(roms + "Star Garden (PD) [!].nes"), 0, 32);
  fixtures::append_entry(expected, "* 6. Tile Puzzle", fixtures::read_file(roms + "Tile Puzzle (PD).nes"), 0, 0);
  EXPECT_EQ(fixtures::read_file(out), expected);
}

// One game can raise more than one alert: Mapper Lab is reported as unknown and again for its
// mapper. The second line repeats its file name where Brick Wall has the name without the
// extension.
TEST(CliExamplesTest, CheckReportsTheBadDumpAndTheUnknownGame) {
  TempDir dir;
  auto args = example_args("check");
  args.insert(args.end(), {"--log", dir.file("log.txt")});
  const auto r = fixtures::run_cli(args);
  EXPECT_EQ(r.status, 3);  // it raised alerts
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Checking For Bad Roms...........\r\n"
            "Brick Wall (PD) [b1].nes | Brick Wall (PD) [b1] | Alert - Bad Dump!\r\n"
            "Mapper Lab (PD).nes | Alert - Unknown ROM!\r\n"
            "Mapper Lab (PD).nes | Mapper Lab (PD).nes | Alert - May Use Unsupported Mapper - 69!\r\n"
            "Done!\r\n");
}

// Without the list the check cannot be made, which is a failure with status 1 and not the 3 of a
// check that found something. The opening line is logged all the same, as the list is missed only
// after the run has begun.
TEST(CliExamplesTest, CheckWithoutTheListFails) {
  TempDir dir;
  auto args = example_args("check");
  args.insert(args.end(), {"--vars", dir.file("none.txt"), "--log", dir.file("log.txt")});
  const auto r = fixtures::run_cli(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Checking For Bad Roms...........\r\n"
            "Variables file not found, variables won't be added / names looked up...\r\n"
            "Unable to check for bad roms\r\n");
}

// Padding takes 650628 bytes to 1048576, the next power of two. The two failing cases name paths
// that do not exist in the temporary folder, and each logs its reason without a total.
TEST(CliExamplesTest, SizeEstimatesTheRom) {
  TempDir dir;
  struct Case {
    std::vector<std::string> extra;
    int status;
    std::string log;
  };
  const Case cases[] = {
      {{}, 0, "Total Romsize = 4.96 Mbit (650628 bytes)\r\n"},
      {{"--pad"}, 0,
       "Total Romsize = 4.96 Mbit (650628 bytes)\r\nTotal Romsize after padding = 8.00 Mbit (1048576 bytes)\r\n"},
      {{"--emulator", dir.file("none.gba")}, 1, "Tolvane file " + dir.file("none.gba") + " not found!\r\n"},
      {{"--roms", dir.file("gone")}, 1, "Unable to read files in dir -> " + dir.file("gone") + "//* <- !\r\n"},
  };
  for (const Case& c : cases) {
    auto args = example_args("size");
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The same log file serves every case, and the comparison takes its whole text, so a run has
    // to replace the earlier log and not add to it. It is written for failed runs as well.
    args.insert(args.end(), {"--log", dir.file("log.txt")});
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), c.log);
  }
}

}  // namespace
