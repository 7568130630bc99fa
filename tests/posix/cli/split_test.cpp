// tolvmm --cart-size and --split: the cartridge's size in make and size, the parts of a split on disk, in the log, on
// standard error and in --json, and a split under faults (a full disk, a signal, a bad size): earlier files kept.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/held_run.h"

namespace {

using fixtures::Bytes;
using nlohmann::json;

class SplitCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    out = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out);
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    fixtures::write_text(dir.file("empty.ini"), "");
  }

  // Games of prg banks of 16 KiB each, named "Game NN.nes" from first on.
  void add_games(int count, int prg, int first = 0) {
    for (int i = first; i < first + count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/Game %02d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_ines(0, prg, 0, static_cast<std::uint32_t>(i)));
    }
  }

  std::vector<std::string> args(const std::string& command, std::vector<std::string> more = {}) const {
    std::vector<std::string> a = {command,    "--ini",        dir.file("empty.ini"), "--roms", roms, "--emulator",
                                  dir.file("emu.gba"), "--out", out + "/menu.gba", "--no-use-vars",
                                  "--no-lookup-names", "--number", "--no-progress"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }

  std::string part(int k) const { return out + "/menu-" + std::to_string(k) + ".gba"; }

  fixtures::TempDir dir;
  std::string roms, out;
};

TEST_F(SplitCliTest, FourMegabyteCartridgeSplitsTheSetAndTellsEachPart) {
  // 128 KiB games: 31 fit beside the 4 KiB emulator in 4 MiB, the 32nd would not.
  add_games(40, 8);
  const auto r = fixtures::run_cli(args("make", {"--cart-size", "4M", "--split"}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::uint64_t first = 4096 + 31 * (48 + 16 + 8 * 16384);
  const std::uint64_t second = 4096 + 9 * (48 + 16 + 8 * 16384);
  EXPECT_EQ(fixtures::read_file(part(1)).size(), first);
  EXPECT_EQ(fixtures::read_file(part(2)).size(), second);
  EXPECT_EQ(fixtures::list_names(out), (std::vector<std::string>{"menu-1.gba", "menu-2.gba"}));
  EXPECT_NE(r.out.find("Adding Rom 31. Game 30\nAdding Rom 1. Game 31\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Part 1 of 2: " + part(1) + ", 31 games, 3.9 MiB\nPart 2 of 2: " + part(2) +
                              ", 9 games, 1.1 MiB\nDone! 2 menu ROMs ready to flash.\n"))
      << r.out;
  EXPECT_EQ(r.err, "tolvmm: wrote " + part(1) + ": " + std::to_string(first) + " bytes, 31 games\ntolvmm: wrote " +
                       part(2) + ": " + std::to_string(second) + " bytes, 9 games\n");

  // Check Size plans the same parts without writing a byte.
  fixtures::write_text(part(1), "old");
  const auto size = fixtures::run_cli(args("size", {"--cart-size", "4M", "--split"}));
  EXPECT_EQ(size.status, 0);
  EXPECT_EQ(size.out, "Total Romsize = 40.05 Mbit (5249536 bytes)\nPart 1 of 2: " + part(1) +
                          ", 31 games, 3.9 MiB\nPart 2 of 2: " + part(2) +
                          ", 9 games, 1.1 MiB\n2 menu ROMs for a cartridge of 4 MiB\n");
  EXPECT_EQ(fixtures::read_text(part(1)), "old");
}

TEST_F(SplitCliTest, TheCartridgeSizeDecidesReadyToFlashWithoutASplit) {
  add_games(3, 8);  // 4096 + 3 * 131136 = 397504 bytes
  const auto fits = fixtures::run_cli(args("make", {"--cart-size", "397504"}));
  EXPECT_EQ(fits.status, 0);
  EXPECT_TRUE(fits.out.ends_with("Done! " + out + "/menu.gba ready to flash.\n")) << fits.out;
  const auto over = fixtures::run_cli(args("make", {"--cart-size", "397503"}));
  EXPECT_EQ(over.status, 1);
  EXPECT_TRUE(over.out.ends_with("File to big please reduce the number of roms\nDone! " + out +
                                 "/menu.gba is too large to flash.\n"))
      << over.out;
  EXPECT_EQ(over.err, "tolvmm: " + out + "/menu.gba is 397504 bytes, more than a cartridge of 397503 bytes holds\n");
  EXPECT_EQ(fixtures::read_file(out + "/menu.gba").size(), 397504u);

  const auto size_fits = fixtures::run_cli(args("size", {"--cart-size", "397504"}));
  EXPECT_EQ(size_fits.out, "Total Romsize = 3.03 Mbit (397504 bytes)\nThe menu ROM fits a cartridge of 397504 bytes\n");
  const auto size_over = fixtures::run_cli(args("size", {"--cart-size", "397503"}));
  EXPECT_EQ(size_over.out, "Total Romsize = 3.03 Mbit (397504 bytes)\nFile to big please reduce the number of roms\n");
}

TEST_F(SplitCliTest, ASizeThatIsNoneIsAUsageError) {
  add_games(1, 1);
  for (const char* size : {"64M", "0", "4MB", "big", ""}) {
    SCOPED_TRACE(size);
    const auto r = fixtures::run_cli(args("make", {"--cart-size", size, "--split"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--cart-size"), std::string::npos) << r.err;
    EXPECT_EQ(fixtures::list_names(out), std::vector<std::string>{});
  }
}

TEST_F(SplitCliTest, JsonHasThePartsOfMakeAndOfSize) {
  add_games(5, 1);
  const std::string cart = std::to_string(4096 + 2 * 16448);
  for (const char* command : {"make", "size"}) {
    SCOPED_TRACE(command);
    const auto r = fixtures::run_cli(args(command, {"--cart-size", cart, "--split", "--json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    const json expected = {{{"file", part(1)}, {"games", 2}, {"bytes", 36992}},
                           {{"file", part(2)}, {"games", 2}, {"bytes", 36992}},
                           {{"file", part(3)}, {"games", 1}, {"bytes", 20544}}};
    EXPECT_EQ(doc.at("parts"), expected);
    EXPECT_FALSE(doc.contains("rom_written"));
  }
  // A run that does not split has no parts.
  const auto whole = fixtures::run_cli(args("make", {"--split", "--json"}));
  EXPECT_FALSE(json::parse(whole.out).contains("parts"));
  EXPECT_TRUE(json::parse(whole.out).contains("rom_written"));
}

TEST_F(SplitCliTest, TheLogIsNeverSavedOverAPart) {
  add_games(5, 1);
  const auto r = fixtures::run_cli(args("make", {"--cart-size", std::to_string(4096 + 2 * 16448), "--split", "-q",
                                                 "--log", part(2)}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolvmm: not saving the log to " + part(2) + ", it is the menu ROM\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(fixtures::read_file(part(2)).size(), 4096u + 2 * 16448);
}

// A split takes its games from a games file as a whole ROM does, and no part is written over that file.
TEST_F(SplitCliTest, NoPartIsWrittenOverTheGamesFile) {
  add_games(5, 1);
  const std::string listed = "Game 00.nes\nGame 01.nes\nGame 02.nes\nGame 03.nes\nGame 04.nes\n";
  fixtures::write_text(part(2), listed);
  const auto r = fixtures::run_cli(
      args("make", {"--cart-size", std::to_string(4096 + 2 * 16448), "--split", "-q", "--games", part(2)}));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(fixtures::read_text(part(2)), listed);
  EXPECT_FALSE(fixtures::file_exists(part(1)));
  EXPECT_FALSE(fixtures::file_exists(part(3)));
}

class SplitFaultsTest : public SplitCliTest {
 protected:
  // Earlier parts, each of its own bytes, and nothing else in the folder.
  void write_earlier_parts() {
    for (int k = 1; k <= 3; ++k) {
      earlier.push_back(fixtures::make_bytes(1000 + static_cast<std::size_t>(k), static_cast<std::uint32_t>(k)));
      fixtures::write_file(part(k), earlier.back());
    }
  }
  void expect_only_the_earlier_parts() const {
    EXPECT_EQ(fixtures::list_names(out), (std::vector<std::string>{"menu-1.gba", "menu-2.gba", "menu-3.gba"}));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(fixtures::read_file(part(k)), earlier[static_cast<std::size_t>(k - 1)]);
  }
  std::vector<Bytes> earlier;
};

TEST_F(SplitFaultsTest, AFullDiskAtTheThirdPartKeepsEveryEarlierFile) {
  // Parts of 69696, 69696 and 86080 bytes; files are limited to 150 blocks (76800 bytes), so the third cannot be
  // written whole.
  add_games(2, 4);
  add_games(1, 5, 2);
  write_earlier_parts();
  std::string command = "trap '' XFSZ; ulimit -f 150; exec " + fixtures::shell_word(TOLVMM_CLI_PATH);
  for (const auto& a : args("make", {"--cart-size", "100000", "--split", "-q", "--log", dir.file("log.txt")}))
    command += " " + fixtures::shell_word(a);
  fixtures::CliResult r;
  command += " 2>" + fixtures::shell_word(dir.file("err.txt"));
  r.status = fixtures::run_shell(command);
  r.err = fixtures::read_text(dir.file("err.txt"));
  EXPECT_EQ(r.status, 1);
  const std::string log = fixtures::read_text(dir.file("log.txt"));
  EXPECT_EQ(log, "Adding Rom 1. Game 00\r\nAdding Rom 1. Game 01\r\nError writing " + part(3) + " file\r\n");
  EXPECT_EQ(r.err, "tolvmm: cannot write " + part(3) + ": File too large\n");
  expect_only_the_earlier_parts();
}

TEST_F(SplitFaultsTest, ASignalDuringTheSecondPartKeepsEveryEarlierFile) {
  // 600 small games, 200 a part: the log holds the run once the second part has begun, and the page of log the pipe
  // takes after that is less than the rest of the second part.
  for (int i = 0; i < 600; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/Title number %03d.nes", i);
    fixtures::write_file(roms + name, fixtures::make_ines(0, 0, 0, static_cast<std::uint32_t>(i)));
  }
  write_earlier_parts();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fixtures::HeldRun run(args("make", {"--cart-size", std::to_string(4096 + 200 * 64), "--split"}),
                          "Adding Rom 1. Title number 200\n");
    const int status = run.signal_and_wait(signal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    expect_only_the_earlier_parts();
  }
  // Let run, the same run writes all three.
  const auto r = fixtures::run_cli(args("make", {"--cart-size", std::to_string(4096 + 200 * 64), "--split", "-q"}));
  EXPECT_EQ(r.status, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(fixtures::read_file(part(k)).size(), 4096u + 200 * 64);
}

}  // namespace
