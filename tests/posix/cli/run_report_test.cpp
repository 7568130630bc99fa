// What tolvmm says beside its log: check's exit status, and the line on standard error after a successful make.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::TempDir;

class CliRunReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::make_dir(dir.file("roms"));
    fixtures::write_text(dir.file("run.ini"), "");
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    game = fixtures::make_ines(0, 1, 1, 2);
    fixtures::write_file(dir.file("roms/Good Game.nes"), game);
    fixtures::write_text(dir.file("vars.txt"), "- Sprite following Variables\n" +
                                                   fixtures::crc_hex_after_header(game) + "|Good Game|1|2\n");
  }

  std::vector<std::string> args(const std::string& command) const {
    return {command, "--ini", dir.file("run.ini"), "--roms", dir.file("roms"), "--emulator", dir.file("emu.gba"),
            "--vars", dir.file("vars.txt")};
  }

  TempDir dir;
  fixtures::Bytes game;
};

TEST_F(CliRunReportTest, CheckExitsWithThreeWhenItRaisedAnAlert) {
  struct Case {
    const char* name;
    std::string extra_game;  // a second game's file name, or none
    std::vector<std::string> options;
    int status;
  };
  const Case cases[] = {
      {"every game known and sound", "", {}, 0},
      {"every game known and sound, quiet", "", {"-q"}, 0},
      {"an unknown game", "Other.nes", {}, 3},
      {"a bad dump, quiet", "Other [b1].nes", {"-q"}, 3},
      {"no variables list: the check cannot run", "", {"--vars", dir.file("missing.txt")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.extra_game.empty()) fixtures::write_file(dir.file("roms/" + c.extra_game), fixtures::make_ines(0, 1, 0, 9));
    auto a = args("check");
    a.insert(a.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(fixtures::run_cli(a).status, c.status);
    if (!c.extra_game.empty()) std::remove(dir.file("roms/" + c.extra_game).c_str());
  }
  // The other actions keep 0 for a run that reached its end, alerts or not.
  fixtures::write_file(dir.file("roms/Other [b1].nes"), fixtures::make_ines(0, 1, 0, 9));
  for (const char* command : {"list", "menu", "size"}) {
    auto a = args(command);
    a.push_back("-q");
    EXPECT_EQ(fixtures::run_cli(a).status, 0) << command;
  }
}

TEST_F(CliRunReportTest, MakeSaysWhereTheRomWentHowBigItIsAndHowManyGames) {
  const std::string out = dir.file("menu.gba");
  auto a = args("make");
  a.insert(a.end(), {"--out", out});
  auto r = fixtures::run_cli(a);
  EXPECT_EQ(r.status, 0);
  const std::size_t size = 4096 + 48 + game.size();
  EXPECT_EQ(r.err, "tolvmm: wrote " + out + ": " + std::to_string(size) + " bytes, 1 game\n");
  EXPECT_EQ(fixtures::read_file(out).size(), size);

  // Padding counts; two games; a link at the output is followed, and the line names the file written.
  fixtures::write_file(dir.file("roms/Second.nes"), fixtures::make_ines(0, 1, 0, 9));
  ASSERT_EQ(::symlink(out.c_str(), dir.file("link.gba").c_str()), 0);
  a = args("make");
  a.insert(a.end(), {"--out", dir.file("link.gba"), "--pad"});
  r = fixtures::run_cli(a);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tolvmm: wrote " + out + ": 65536 bytes, 2 games\n");

  // Quiet, nothing; and a make that fails says nothing of a ROM.
  a.push_back("-q");
  r = fixtures::run_cli(a);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  a = args("make");
  a.insert(a.end(), {"--out", out, "--emulator", dir.file("missing.gba")});
  r = fixtures::run_cli(a);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
}

}  // namespace
