// tolvmm make interrupted or killed in the middle, and outputs of the longest names: nothing is left beside the ROM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/held_run.h"

namespace {

using fixtures::Bytes;

// More games than a one-page log pipe has room for after the first: the run is held until the test ends it.
constexpr int kGames = 300;

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    out_dir = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out_dir);
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    for (int i = 0; i < kGames; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/A title long enough to fill %03d.nes", i);
      fixtures::write_file(roms + name, fixtures::make_ines(0, 0, 0, static_cast<std::uint32_t>(i)));
    }
    earlier = fixtures::make_bytes(1234, 4);
    fixtures::write_file(out_dir + "/menu.gba", earlier);
  }

  std::vector<std::string> args(const std::string& out) const {
    return {"make",  "--ini", dir.file("none.ini"), "--roms",        roms,
            "--emulator", dir.file("emu.gba"), "--out", out, "--no-use-vars", "--no-lookup-names"};
  }

  // The earlier ROM as it was, and nothing else in its folder.
  void expect_only_the_earlier_rom() const {
    EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
    EXPECT_EQ(fixtures::read_file(out_dir + "/menu.gba"), earlier);
  }

  fixtures::TempDir dir;
  std::string roms, out_dir;
  Bytes earlier;
};

TEST_F(InterruptTest, ASignalRemovesTheTemporaryRomAndEndsWith128PlusTheSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fixtures::HeldRun run(args(out_dir + "/menu.gba"), "Adding Rom ");
    const int status = run.signal_and_wait(signal);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    expect_only_the_earlier_rom();
  }
}

TEST_F(InterruptTest, TheRomHasNoNameWhileWrittenSoAKillLeavesNothing) {
  // Only where the file system makes files without a name; elsewhere a named temporary file is the best there is.
  const int probe = ::open(out_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE in " << out_dir;
  ::close(probe);

  fixtures::HeldRun run(args(out_dir + "/menu.gba"), "Adding Rom ");
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
  const int status = run.signal_and_wait(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  expect_only_the_earlier_rom();
}

TEST_F(InterruptTest, AnOutputNameOfTheLongestLengthIsWritten) {
  const std::string longest(255 - 4, 'm');
  const auto r = fixtures::run_cli(args(out_dir + "/" + longest + ".gba"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Done! " + out_dir + "/" + longest + ".gba ready to flash.\n"), std::string::npos) << r.out;
  ASSERT_EQ(fixtures::run_cli(args(out_dir + "/short.gba")).status, 0);
  EXPECT_EQ(fixtures::read_file(out_dir + "/" + longest + ".gba"), fixtures::read_file(out_dir + "/short.gba"));
  EXPECT_EQ(fixtures::list_names(out_dir), (std::vector<std::string>{"menu.gba", longest + ".gba", "short.gba"}));
}

}  // namespace
