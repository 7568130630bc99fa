// tolvmm make on a folder that gives no game: the design's log and ROM stay, but the command fails and says so on
// standard error, with -q and --json too; on every system.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_rules.h"
#include "support/fixtures.h"

namespace {

using fixtures::kEol;

TEST(CliNoGamesTest, MakeWritesTheRomOfNoGamesButFails) {
  fixtures::TempDir dir;
  const std::string roms = dir.file("roms");
  const std::string out = dir.file("menu.gba");
  const fixtures::Bytes emulator = fixtures::make_bytes(1000, 1);
  fixtures::write_file(dir.file("emu.gba"), emulator);
  fixtures::write_text(dir.file("tolvmmw.ini"), "");
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in the ROM folder
    std::string log;                 // between the start and "Done!"
  };
  const Case cases[] = {
      {"no game file", {"readme.txt"}, "No roms found in dir\r\n"},
      // Game files that all give no entry: one that is no iNES image is dropped without a word.
      {"no iNES image", {"a.nes"}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(roms);
    fixtures::make_dir(roms);
    for (const std::string& f : c.files) fixtures::write_text(roms + tolvmm::platform::kPathSeparator + f, "text");
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"-q"}, std::vector<std::string>{"--json"}}) {
      SCOPED_TRACE(std::string(c.name) + (extra.empty() ? "" : " " + extra[0]));
      std::filesystem::remove(out);
      std::vector<std::string> args = {"make", "--ini", dir.file("tolvmmw.ini"), "--roms", roms, "--emulator",
                                       dir.file("emu.gba"), "--out", out, "--no-use-vars", "--no-lookup-names",
                                       "--log", dir.file("log.txt")};
      args.insert(args.end(), extra.begin(), extra.end());
      const auto r = fixtures::run_cli(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "tolvmm: no games in " + roms + kEol);
      EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), c.log + "Done! " + out + " ready to flash.\r\n");
      EXPECT_EQ(fixtures::read_file(out), emulator);
      if (!extra.empty() && extra[0] == "--json") {
        const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << r.out;
        EXPECT_EQ(doc["succeeded"], false);
        EXPECT_EQ(doc["rom_written"]["length"], emulator.size());
      }
    }
  }

  // One game is enough, and the other commands are not concerned.
  fixtures::write_file(roms + tolvmm::platform::kPathSeparator + "b.nes", fixtures::make_ines(0, 1, 0, 2));
  auto r = fixtures::run_cli({"make", "--ini", dir.file("tolvmmw.ini"), "--roms", roms, "--emulator",
                              dir.file("emu.gba"), "--out", out, "--no-use-vars", "--no-lookup-names", "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  fixtures::make_dir(dir.file("empty"));
  for (const char* command : {"list", "menu", "size"}) {
    r = fixtures::run_cli({command, "--ini", dir.file("tolvmmw.ini"), "--roms", dir.file("empty"), "--emulator",
                           dir.file("emu.gba"), "--no-use-vars", "--no-lookup-names", "-q"});
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    EXPECT_EQ(r.err, "") << command;
  }
}

}  // namespace
