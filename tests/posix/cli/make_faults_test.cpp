// tolvmm make under faults: parallel runs, a full disk, a file-size limit, unusable outputs, the longest names,
// interrupted or killed runs; an earlier menu ROM (or log) always survives until the new one is whole, and nothing else
// is left beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/held_run.h"

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

class MakeFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    out_dir = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out_dir);
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    // Large enough that a small file-size limit cuts the copy in the middle of a game.
    fixtures::write_file(roms + "/a.nes", fixtures::make_ines(0, 8, 0, 2));
    fixtures::make_zip(roms + "/b.zip", {{"b.nes", fixtures::make_ines(1, 8, 0, 3)}});
    earlier = fixtures::make_bytes(1234, 4);
    fixtures::write_file(out_dir + "/menu.gba", earlier);
    fixtures::write_text(dir.file("empty.ini"), "");
  }

  // A run of make into out, with the test's emulator image unless another is named.
  std::vector<std::string> args(const std::string& out, const std::string& emulator = "") const {
    return {"make", "--ini", dir.file("empty.ini"), "--roms", roms, "--emulator",
            emulator.empty() ? dir.file("emu.gba") : emulator, "--out", out, "--no-use-vars", "--no-lookup-names", "-q",
            "--log", dir.file("log.txt")};
  }

  std::string log() const { return fixtures::read_text(dir.file("log.txt")); }

  // The earlier ROM as it was, and nothing else in its folder.
  void expect_only_the_earlier_rom() const {
    EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
    EXPECT_EQ(fixtures::read_file(out_dir + "/menu.gba"), earlier);
  }

  TempDir dir;
  std::string roms, out_dir;
  Bytes earlier;
};

TEST_F(MakeFaultsTest, AFullDiskEndsTheRunAndKeepsTheEarlierRom) {
  // 200 blocks of 512 bytes: the emulator and part of the first game fit, the rest does not.
  std::string command = "trap '' XFSZ; ulimit -f 200; exec " + fixtures::shell_word(TOLVMM_CLI_PATH);
  for (const auto& a : args(out_dir + "/menu.gba")) command += " " + fixtures::shell_word(a);
  const int status = fixtures::run_shell(command);
  EXPECT_EQ(status, 1);
  const std::string text = log();
  EXPECT_NE(text.find("Error writing " + out_dir + "/menu.gba file\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Done!"), std::string::npos) << text;
  expect_only_the_earlier_rom();
}

// tolvmm with args under a file-size limit of blocks of 512 bytes, with the signal that the limit raises left as the
// system has it (it ends the program unless the program ignores it); without_unnamed_files: as on a file system that
// makes no files without a name. Standard error into err.
int run_under_file_limit(int blocks, const std::vector<std::string>& args, bool without_unnamed_files,
                         const std::string& err) {
  std::string command = "ulimit -f " + std::to_string(blocks) + "; ";
  // A library preloaded before the sanitizer's runtime is no fault of the program.
  if (without_unnamed_files)
    command += "LD_PRELOAD=" + fixtures::shell_word(TOLVMM_NO_UNNAMED_FILES) +
               " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
  command += "exec " + fixtures::shell_word(TOLVMM_CLI_PATH);
  for (const auto& a : args) command += " " + fixtures::shell_word(a);
  return fixtures::run_shell(command + " 2>" + fixtures::shell_word(err));
}

TEST_F(MakeFaultsTest, AFileSizeLimitIsAWriteFailureThatKeepsTheEarlierRom) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a named temporary file" : "a file without a name where the system makes one");
    const std::string menu = out_dir + "/menu.gba";
    EXPECT_EQ(run_under_file_limit(200, args(menu), named, dir.file("err.txt")), 1);
    EXPECT_EQ(fixtures::read_text(dir.file("err.txt")), "tolvmm: cannot write " + menu + ": File too large\n");
    const std::string text = log();
    EXPECT_NE(text.find("Error writing " + menu + " file\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Done!"), std::string::npos) << text;
    expect_only_the_earlier_rom();
  }
}

TEST_F(MakeFaultsTest, ALogThatCannotBeSavedWholeLeavesTheEarlierLog) {
  // Each game's name is a log line: more than one block of log, which the limit does not let through.
  for (int i = 0; i < 40; ++i) fixtures::write_text(roms + "/game number " + std::to_string(i) + ".nes", "");
  const std::string earlier_log = "the earlier log\r\n";
  fixtures::write_text(dir.file("log.txt"), earlier_log);
  const int status = run_under_file_limit(
      1, {"list", "--ini", dir.file("empty.ini"), "--roms", roms, "-q", "--log", dir.file("log.txt")}, true,
      dir.file("err.txt"));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(fixtures::read_text(dir.file("err.txt")),
            "tolvmm: cannot save the log to " + dir.file("log.txt") + ": File too large\n");
  EXPECT_EQ(log(), earlier_log);
  for (const std::string& name : fixtures::list_names(dir.path()))
    EXPECT_NE(name.rfind(".tolvmm-", 0), 0u) << "a temporary file stays: " << name;
}

TEST_F(MakeFaultsTest, WritingToAFullDeviceFails) {
  const auto r = fixtures::run_cli(args("/dev/full"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(log().find("Error writing /dev/full file\r\n"), std::string::npos) << log();
  EXPECT_EQ(log().find("Done!"), std::string::npos);
}

TEST_F(MakeFaultsTest, AnOutputThatIsAFolderCannotBeCreated) {
  const auto r = fixtures::run_cli(args(out_dir));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(log(), "Error creating " + out_dir + " file\r\n");
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
}

TEST_F(MakeFaultsTest, AMissingEmulatorKeepsTheEarlierRom) {
  const auto r = fixtures::run_cli(args(out_dir + "/menu.gba", dir.file("missing.gba")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(log(), "Tolvane file " + dir.file("missing.gba") + " not found!\r\n");
  expect_only_the_earlier_rom();
}

TEST_F(MakeFaultsTest, ParallelRunsWithArchivesEachGetTheirOwnGames) {
  // Several runs at once, each on a folder of its own whose archives hold different games.
  constexpr std::size_t kRuns = 6;
  std::vector<std::unique_ptr<TempDir>> folders;
  std::vector<Bytes> images;
  for (std::size_t i = 0; i < kRuns; ++i) {
    folders.push_back(std::make_unique<TempDir>());
    images.push_back(fixtures::make_ines(0, 4 + static_cast<int>(i), 1, 100 + static_cast<std::uint32_t>(i)));
    fixtures::make_zip(folders.back()->file("game.zip"), {{"game.nes", images.back()}});
  }
  std::vector<std::future<fixtures::CliResult>> runs;
  for (std::size_t i = 0; i < kRuns; ++i) {
    runs.push_back(std::async(std::launch::async, [&, i] {
      return fixtures::run_cli({"make", "--ini", dir.file("empty.ini"), "--roms", folders[i]->path(), "--emulator",
                                dir.file("emu.gba"), "--out", folders[i]->file("menu.gba"), "--no-use-vars",
                                "--no-lookup-names", "-q"});
    }));
  }
  const Bytes emulator = fixtures::read_file(dir.file("emu.gba"));
  for (std::size_t i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].get().status, 0);
    const Bytes rom = fixtures::read_file(folders[i]->file("menu.gba"));
    ASSERT_EQ(rom.size(), emulator.size() + 48 + images[i].size()) << i;
    EXPECT_TRUE(std::equal(images[i].begin(), images[i].end(), rom.begin() + static_cast<std::ptrdiff_t>(emulator.size() + 48))) << i;
  }
}

TEST_F(MakeFaultsTest, AnOutputNameOfTheLongestLengthIsWritten) {
  const std::string longest(255 - 4, 'm');
  EXPECT_EQ(fixtures::run_cli(args(out_dir + "/" + longest + ".gba")).status, 0);
  EXPECT_NE(log().find("Done! " + out_dir + "/" + longest + ".gba ready to flash.\r\n"), std::string::npos) << log();
  ASSERT_EQ(fixtures::run_cli(args(out_dir + "/short.gba")).status, 0);
  EXPECT_EQ(fixtures::read_file(out_dir + "/" + longest + ".gba"), fixtures::read_file(out_dir + "/short.gba"));
  EXPECT_EQ(fixtures::list_names(out_dir), (std::vector<std::string>{"menu.gba", longest + ".gba", "short.gba"}));
}

// More games than a one-page log pipe has room for after the first: a run is held until the test ends it.
class InterruptTest : public MakeFaultsTest {
 protected:
  void SetUp() override {
    MakeFaultsTest::SetUp();
    for (int i = 0; i < 300; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/A title long enough to fill %03d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_ines(0, 0, 0, static_cast<std::uint32_t>(i)));
    }
  }

  // A run of menu.gba that prints its log.
  std::vector<std::string> printing_args() const {
    std::vector<std::string> a = args(out_dir + "/menu.gba");
    std::erase(a, "-q");
    return a;
  }
};

TEST_F(InterruptTest, ASignalRemovesTheTemporaryRomAndEndsWith128PlusTheSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fixtures::HeldRun run(printing_args(), "Adding Rom ");
    const int status = run.signal_and_wait(signal);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    expect_only_the_earlier_rom();
  }
}

TEST_F(MakeFaultsTest, ASignalAfterTheNewRomIsInPlaceChangesNothing) {
  // A hundred log lines, then the last one naming a romfile spelled long ("./" over and over): more than a page, so the
  // run is held at its last line, after the new ROM has replaced the earlier one.
  for (int i = 0; i < 100; ++i)
    fixtures::write_file(roms + "/g" + std::to_string(100 + i) + ".nes",
                         fixtures::make_ines(0, 0, 0, static_cast<std::uint32_t>(i)));
  std::string out = out_dir + "/";
  while (out.size() < 2600) out += "./";
  out += "menu.gba";
  struct stat earlier_file {};
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fixtures::write_file(out_dir + "/menu.gba", earlier);
    ASSERT_EQ(::stat((out_dir + "/menu.gba").c_str(), &earlier_file), 0);
    std::vector<std::string> a = args(out);
    std::erase(a, "-q");
    fixtures::HeldRun run(a, "");
    struct stat now {};
    for (int i = 0; i < 2000; ++i) {
      if (::stat((out_dir + "/menu.gba").c_str(), &now) == 0 && now.st_ino != earlier_file.st_ino) break;
      ::usleep(10000);
    }
    ASSERT_NE(now.st_ino, earlier_file.st_ino) << "the new ROM never took the earlier one's place";
    std::string printed;
    const int status = run.signal_and_read(signal, printed);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // (A log line holds a part of so long a name only.)
    EXPECT_NE(printed.find("\nDone! " + out_dir + "/./"), std::string::npos) << printed;
    EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
    EXPECT_NE(fixtures::read_file(out_dir + "/menu.gba"), earlier);
  }
}

TEST_F(InterruptTest, TheRomHasNoNameWhileWrittenSoAKillLeavesNothing) {
  // Only where the file system makes files without a name; elsewhere a named temporary file is the best there is.
  const int probe = ::open(out_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE in " << out_dir;
  ::close(probe);

  fixtures::HeldRun run(printing_args(), "Adding Rom ");
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
  const int status = run.signal_and_wait(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  expect_only_the_earlier_rom();
}

}  // namespace
