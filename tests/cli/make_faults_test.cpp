// tolvmm make under faults: parallel runs, a full disk, unusable outputs; an earlier menu ROM always survives.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Every test starts from its own folder with an emulator, one plain game, one zipped game and an
// earlier ROM in the output folder, so a test can compare that ROM and list the folder afterwards.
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
    // At 1234 bytes this is shorter than the 4096-byte emulator alone, so no new menu ROM could be
    // taken for it.
    earlier = fixtures::make_bytes(1234, 4);
    fixtures::write_file(out_dir + "/menu.gba", earlier);
    fixtures::write_text(dir.file("empty.ini"), "");
  }

  // The order matters: the missing-emulator test replaces entry 6, the value after --emulator. The
  // log lies outside the output folder, which keeps the folder listings free of it.
  std::vector<std::string> args(const std::string& out) const {
    return {"make", "--ini", dir.file("empty.ini"), "--roms", roms, "--emulator", dir.file("emu.gba"),
            "--out", out, "--no-use-vars", "--no-lookup-names", "-q", "--log", dir.file("log.txt")};
  }

  std::string log() const { return fixtures::read_text(dir.file("log.txt")); }

  TempDir dir;
  std::string roms, out_dir;
  Bytes earlier;
};

TEST_F(MakeFaultsTest, AFullDiskEndsTheRunAndKeepsTheEarlierRom) {
  // 200 blocks of 512 bytes: the emulator and part of the first game fit, the rest does not.
  std::string command = "trap '' XFSZ; ulimit -f 200; exec '" TOLVMM_CLI_PATH "'";
  for (const auto& a : args(out_dir + "/menu.gba")) command += " '" + a + "'";
  const int status = fixtures::run_shell(command);
  EXPECT_EQ(status, 1);
  const std::string text = log();
  // The message gives the path that was asked for, not that of a temporary file.
  EXPECT_NE(text.find("Error writing " + out_dir + "/menu.gba file\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Done!"), std::string::npos) << text;
  EXPECT_EQ(fixtures::read_file(out_dir + "/menu.gba"), earlier);
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
}

TEST_F(MakeFaultsTest, WritingToAFullDeviceFails) {
  // Linux lets this device be opened and fails every write to it with "no space left", so the
  // error is about writing, not creating.
  const auto r = fixtures::run_cli(args("/dev/full"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(log().find("Error writing /dev/full file\r\n"), std::string::npos) << log();
  EXPECT_EQ(log().find("Done!"), std::string::npos);
}

TEST_F(MakeFaultsTest, AnOutputThatIsAFolderCannotBeCreated) {
  const auto r = fixtures::run_cli(args(out_dir));
  EXPECT_EQ(r.status, 1);
  // The whole log is compared, so no other message may come before or after this one.
  EXPECT_EQ(log(), "Error creating " + out_dir + " file\r\n");
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
}

TEST_F(MakeFaultsTest, AMissingEmulatorKeepsTheEarlierRom) {
  auto a = args(out_dir + "/menu.gba");
  a[6] = dir.file("missing.gba");
  const auto r = fixtures::run_cli(a);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(log(), "Tolvane file " + dir.file("missing.gba") + " not found!\r\n");
  EXPECT_EQ(fixtures::read_file(out_dir + "/menu.gba"), earlier);
  EXPECT_EQ(fixtures::list_names(out_dir), std::vector<std::string>{"menu.gba"});
}

TEST_F(MakeFaultsTest, ParallelRunsWithArchivesEachGetTheirOwnGames) {
  // Several runs at once, each on a folder of its own whose archives hold different games.
  constexpr int kRuns = 6;
  std::vector<std::unique_ptr<TempDir>> folders;
  std::vector<Bytes> images;
  for (int i = 0; i < kRuns; ++i) {
    folders.push_back(std::make_unique<TempDir>());
    // Each image has its own size and content, so a game taken from another run shows up below.
    // The archive and member names are the same in all folders, which would make runs sharing an
    // unpacked file collide.
    images.push_back(fixtures::make_ines(0, 4 + i, 1, 100 + static_cast<std::uint32_t>(i)));
    fixtures::make_zip(folders.back()->file("game.zip"), {{"game.nes", images.back()}});
  }
  // Declared after the folders and so destroyed first: if an assertion ends the test early, these
  // futures wait for their runs before the folders go.
  std::vector<std::future<fixtures::CliResult>> runs;
  for (int i = 0; i < kRuns; ++i) {
    // The async policy gives every run its own thread; the default policy could put them off until
    // get() and run them in turn. The index is copied because the loop goes on changing it.
    runs.push_back(std::async(std::launch::async, [&, i] {
      return fixtures::run_cli({"make", "--ini", dir.file("empty.ini"), "--roms", folders[i]->path(), "--emulator",
                                dir.file("emu.gba"), "--out", folders[i]->file("menu.gba"), "--no-use-vars",
                                "--no-lookup-names", "-q"});
    }));
  }
  const Bytes emulator = fixtures::read_file(dir.file("emu.gba"));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].get().status, 0);
    const Bytes rom = fixtures::read_file(folders[i]->file("menu.gba"));
    // The ROM is the emulator, 48 bytes for the game's header, then the image, with nothing after
    // it. The size must hold before std::equal reads that far into the ROM.
    ASSERT_EQ(rom.size(), emulator.size() + 48 + images[i].size()) << i;
    EXPECT_TRUE(std::equal(images[i].begin(), images[i].end(), rom.begin() + emulator.size() + 48)) << i;
  }
}

}  // namespace
