// Check Size: totals, padding, the too-big warning and the failure messages.
#include "builder/run_action.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "builder/rom_folder.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/run_folder.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Runs Check Size through run_action on folders of made-up games and compares the whole log text,
// so the order of the lines counts as much as the numbers. The total they expect is the emulator
// image and the splash, each rounded up to four bytes, plus the unrounded length of each counted
// game and 48 bytes for its entry. The fixture names the emulator and splash paths, a test creates
// the files there, and sparse_file gives them lengths up to 32 MiB without filling the disk. Tests
// that run the pass more than once clear the log first, since it would otherwise hold the earlier
// run's lines too.
class SizeEstimateTest : public RunFolderTest {
 protected:
  void SetUp() override {
    RunFolderTest::SetUp();
    settings.emulator_image = dir.file("tolvane.gba");
    settings.splashfile = dir.file("splash.raw");
  }

  // A file of the given length that costs no disk.
  static void sparse_file(const std::string& path, std::uint64_t length) {
    // O_TRUNC drops what an earlier case left under the same name, so the file has exactly the
    // length asked for, filled with zeros.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT returns from this helper only; the calling test goes on and then fails on
    // its log.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ::close(fd);
  }
};

// Padding goes to the next power of two strictly above the total, so 65536 becomes 131072 and an
// exact 33554432 doubles to 67108864. The warning looks at the total before padding: 32 MiB padded
// to 64 MiB raises none, while one byte more than 32 MiB does. The last case gives 65540 + 17 + 48
// = 65605, where a rounded game would have given 65608.
TEST_F(SizeEstimateTest, TotalsAndPaddingLines) {
  struct Case {
    const char* what;
    std::uint64_t emulator;
    std::uint64_t game;  // 0: no game
    bool pad;
    std::string log;
  };
  const Case cases[] = {
      {"64 KiB emulator, no games", 65536, 0, false,
       "No roms found in dir\r\nTotal Romsize = 0.50 Mbit (65536 bytes)\r\n"},
      {"64 KiB emulator, no games, padded", 65536, 0, true,
       "No roms found in dir\r\nTotal Romsize = 0.50 Mbit (65536 bytes)\r\n"
       "Total Romsize after padding = 1.00 Mbit (131072 bytes)\r\n"},
      {"exactly 32 MiB: no warning", 65536, 33554432 - 65536 - 48, false,
       "Total Romsize = 256.00 Mbit (33554432 bytes)\r\n"},
      {"exactly 32 MiB padded doubles", 65536, 33554432 - 65536 - 48, true,
       "Total Romsize = 256.00 Mbit (33554432 bytes)\r\n"
       "Total Romsize after padding = 512.00 Mbit (67108864 bytes)\r\n"},
      {"one byte above 32 MiB", 65536, 33554432 - 65536 - 48 + 1, false,
       "Total Romsize = 256.00 Mbit (33554433 bytes)\r\n"
       "File to big please reduce the number of roms\r\n"},
      {"emulator rounded to four, game not rounded", 65537, 17, false,
       "Total Romsize = 0.50 Mbit (65605 bytes)\r\n"},
  };
  for (const Case& c : cases) {
    clear_log();
    // A new folder for each case, so that a game from the case before is not added to this total.
    fixtures::TempDir folder;
    settings.rompath = folder.path();
    sparse_file(settings.emulator_image, c.emulator);
    if (c.game) sparse_file(folder.file("game.nes"), c.game);
    settings.padsize = c.pad;
    EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter)) << c.what;
    EXPECT_EQ(log_text(), c.log) << c.what;
    // The folder was given without its final separator; the run adds it and hands the changed
    // setting back.
    EXPECT_EQ(after_changes().rompath, folder.path() + "/") << c.what;
  }
}

// Only 5001 bytes of a.zip count, its second member being left out. B.NES shows that the extension
// is matched in either case, and dir.nes that a folder is no game whatever its name. The broken
// archive adds nothing and gets no line in the log.
TEST_F(SizeEstimateTest, ArchivesCountTheirFirstMemberAndOtherFilesNothing) {
  sparse_file(settings.emulator_image, 1000);
  fixtures::make_zip(roms + "/a.zip", {{"a.nes", fixtures::make_bytes(5001, 1)}, {"b.nes", fixtures::make_bytes(7, 2)}});
  fixtures::write_text(roms + "/broken.zip", "not an archive");
  fixtures::write_file(roms + "/B.NES", fixtures::make_bytes(3, 3));
  fixtures::write_text(roms + "/notes.txt", "ignored");
  fixtures::make_dir(roms + "/dir.nes");
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  // 1000 + (5001 + 48) + (3 + 48)
  EXPECT_EQ(log_text(), "Total Romsize = 0.05 Mbit (6100 bytes)\r\n");
}

// The sum is 1001 rounded to 1004 plus 1 rounded to 4, which makes 1008. With the splash file gone
// the run still succeeds, and only its 4 bytes drop out.
TEST_F(SizeEstimateTest, SplashCountsWhenOnAndIsOnlyReportedWhenMissing) {
  sparse_file(settings.emulator_image, 1001);
  sparse_file(settings.splashfile, 1);
  settings.usesplash = true;
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  EXPECT_EQ(log_text(), "No roms found in dir\r\nTotal Romsize = 0.01 Mbit (1008 bytes)\r\n");

  clear_log();
  ::unlink(settings.splashfile.c_str());
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  EXPECT_EQ(log_text(), "Splash file not found!\r\nNo roms found in dir\r\nTotal Romsize = 0.01 Mbit (1004 bytes)\r\n");
  EXPECT_TRUE(after_changes().usesplash);  // left on, unlike Make Rom
}

// The emulator is looked for before the folder is read, so the first run logs one line and no
// total. The second needs an emulator that can be found, or it would stop at the same place and
// never reach the folder.
TEST_F(SizeEstimateTest, FailuresStopTheEstimate) {
  settings.emulator_image = "missing.gba";
  EXPECT_FALSE(run_action(Action::CheckSize, settings, reporter));
  EXPECT_EQ(log_text(), "Tolvane file missing.gba not found!\r\n");

  clear_log();
  sparse_file(dir.file("tolvane.gba"), 64);
  settings.emulator_image = "tolvane.gba";  // relative: found beside the program
  settings.rompath = dir.file("nowhere");
  EXPECT_FALSE(run_action(Action::CheckSize, settings, reporter));
  // The doubled slash is expected: one is the separator the run adds to the folder, the other
  // belongs to the pattern in the message.
  EXPECT_EQ(log_text(), "Unable to read files in dir -> " + dir.file("nowhere") + "//* <- !\r\n");
}

// The total passes 2^32 = 4294967296, so a 32-bit sum would wrap to 1073815040. The padded size,
// 2^33, does not fit in 32 bits either.
TEST_F(SizeEstimateTest, TotalsAbove4GiBAreCountedWhole) {
  sparse_file(settings.emulator_image, 65536);
  // Each game as long as a cartridge holds, the longest taken.
  for (int i = 0; i < 160; ++i) sparse_file(roms + "/big" + std::to_string(i) + ".nes", 1ull << 25);
  settings.padsize = true;
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  // 65536 + 160 * (2^25 + 48)
  EXPECT_EQ(log_text(),
            "Total Romsize = 40960.56 Mbit (5368782336 bytes)\r\n"
            "Total Romsize after padding = 65536.00 Mbit (8589934592 bytes)\r\n"
            "File to big please reduce the number of roms\r\n");
}

// The limit is 33554432 bytes for a loose file and for the length an archive claims for its
// member: that length counts, one byte more is skipped with a line in the log. Skipping does not
// fail the run. The claim 2^64 - 65536 is chosen to wrap: added to the 65536 bytes of the emulator
// it gives 0 in 64 bits, so it has to be refused before it is summed.
TEST_F(SizeEstimateTest, GamesLongerThanACartridgeAreSkippedAndNotCounted) {
  sparse_file(settings.emulator_image, 65536);
  // A game that stays through all the cases, showing that a skipped neighbour does not keep the
  // others from being counted.
  fixtures::write_file(roms + "/a.nes", fixtures::make_bytes(100, 1));
  settings.padsize = true;
  const Bytes small = fixtures::make_ines(0, 1, 0, 2);
  constexpr std::uint64_t kCartridge = 33554432;
  const std::string skipped = " is too large for a menu ROM, skipping\r\n";
  // 65536 + (100 + 48)
  const std::string without =
      "Total Romsize = 0.50 Mbit (65684 bytes)\r\nTotal Romsize after padding = 1.00 Mbit (131072 bytes)\r\n";
  // ... + (33554432 + 48)
  const std::string with =
      "Total Romsize = 256.50 Mbit (33620164 bytes)\r\nTotal Romsize after padding = 512.00 Mbit (67108864 bytes)\r\n"
      "File to big please reduce the number of roms\r\n";
  struct Case {
    const char* name;
    std::uint64_t length;  // the member's claim, or the loose file's length
    std::string log;
  } cases[] = {
      {"x.zip", std::uint64_t{1} << 63, "x.zip" + skipped + without},
      {"x.zip", ~std::uint64_t{0} - 65535, "x.zip" + skipped + without},
      {"x.zip", kCartridge + 1, "x.zip" + skipped + without},
      {"x.zip", kCartridge, with},
      {"x.nes", kCartridge + 1, "x.nes" + skipped + without},
      {"x.nes", kCartridge, with},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.length));
    clear_log();
    if (has_extension(c.name, ".ZIP")) {
      // The member's data is the small image whatever length is claimed, so the expected totals
      // come from the claim and not from unpacking.
      fixtures::write_file(roms + "/" + c.name, fixtures::zip_with_claim("x.nes", small, c.length));
    } else {
      sparse_file(roms + "/" + c.name, c.length);
    }
    EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
    EXPECT_EQ(log_text(), c.log);
    // Later cases use another name, and a file left here would be counted beside theirs.
    std::remove((roms + "/" + c.name).c_str());
  }
}

// The games are put in order by name before the cut at 4096. The five-digit numbers keep the g
// names of one width, and all of them come before z. The zipped games are far larger than the
// rest, so a single one counted by mistake would show in the total.
TEST_F(SizeEstimateTest, CountsTheSame4096GamesAsARunAndSaysHowManyWereLeftOut) {
  sparse_file(settings.emulator_image, 65536);
  // One byte each; the four left out are the last by name, zipped ones among them.
  for (int i = 0; i < 4096; ++i) fixtures::write_file(roms + "/g" + std::to_string(10000 + i) + ".nes", {1});
  for (int i = 0; i < 4; ++i)
    fixtures::make_zip(roms + "/z" + std::to_string(i) + ".zip", {{"z.nes", fixtures::make_bytes(100000, 3)}});
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  // 65536 + 4096 * (1 + 48)
  EXPECT_EQ(log_text(),
            "4 roms left out, a menu holds at most 4096\r\nTotal Romsize = 2.03 Mbit (266240 bytes)\r\n");
}

// A game that cannot be opened is named and skipped, and the run still succeeds. The broken
// archive can be read but is no archive, so it is passed over without a line.
TEST_F(SizeEstimateTest, GamesTheSystemRefusesToOpenAreNamedAndNotCounted) {
  sparse_file(settings.emulator_image, 1000);
  fixtures::make_zip(roms + "/locked.zip", {{"a.nes", fixtures::make_bytes(5000, 1)}});
  fixtures::make_zip(roms + "/open.zip", {{"a.nes", fixtures::make_bytes(5000, 1)}});
  fixtures::write_text(roms + "/broken.zip", "not an archive");
  fixtures::write_file(roms + "/locked.nes", fixtures::make_bytes(7, 2));
  // User 65534 may enter the folders and read all but the locked ones.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(roms.c_str(), 0755), 0);
  // Mode 0 does not stop root, which is why the run below is made as another user.
  ASSERT_EQ(::chmod((roms + "/locked.zip").c_str(), 0), 0);
  ASSERT_EQ(::chmod((roms + "/locked.nes").c_str(), 0), 0);
  const std::string seen = fixtures::run_unprivileged([&] {
    clear_log();
    return std::string(run_action(Action::CheckSize, settings, reporter) ? "done\n" : "stopped\n") + log_text();
  });
  // 1000 + (5000 + 48)
  EXPECT_EQ(seen,
            "done\nUnable to read locked.nes, skipping\r\nUnable to read locked.zip, skipping\r\n"
            "Total Romsize = 0.05 Mbit (6048 bytes)\r\n");
}

}  // namespace
