// tolvmm games and --games FILE: the round trip, the edits a user makes to the file, and games files that cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/examples.h"
#include "support/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::kExamples;
using fixtures::TempDir;

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// What a command printed, and the log it saved with --log.
struct Ran {
  fixtures::CliResult result;
  std::string log;
};
Ran run_logged(std::vector<std::string> args, const TempDir& dir) {
  const std::string log = dir.file("run.log");
  std::remove(log.c_str());
  args.insert(args.end(), {"--log", log, "-q"});
  Ran r{fixtures::run_cli(args), {}};
  if (fixtures::file_exists(log)) r.log = fixtures::read_text(log);
  return r;
}

// Empty when the texts are the same, else the first line in which they differ, as each has it.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t start = 0, line = 1;
  while (true) {
    const std::size_t end_a = a.find('\n', start), end_b = b.find('\n', start);
    const std::string la = a.substr(start, end_a - start), lb = b.substr(start, end_b - start);
    if (la != lb || (end_a == std::string::npos) != (end_b == std::string::npos))
      return "line " + std::to_string(line) + ": '" + la + "' against '" + lb + "'";
    if (end_a == std::string::npos) return {};
    start = end_a + 1;
    ++line;
  }
}

std::string games_from(const std::string& path) { return "Games from the games file " + path + "\r\n"; }

// make on base, then games and make --games on the unedited file (base_listed: the same folder, or one that holds the
// games the file can list): the same ROM, and the same log after the line naming the games file. Returns the file.
std::string expect_round_trip(const std::vector<std::string>& base, const std::vector<std::string>& base_plain,
                              const TempDir& dir) {
  const std::string out = dir.file("menu.gba");
  const std::string list = dir.file("games.txt");
  const Ran plain = run_logged(with(base_plain, {"make", "--out", out}), dir);
  EXPECT_EQ(plain.result.status, 0) << plain.result.err;
  const Bytes plain_rom = fixtures::read_file(out);
  std::remove(out.c_str());

  const auto written = fixtures::run_cli(with(base, {"games", "--to", list}));
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  // Standard output gets the same text.
  EXPECT_EQ(fixtures::run_cli(with(base, {"games"})).out, fixtures::read_text(list));

  const Ran listed = run_logged(with(base, {"make", "--out", out, "--games", list}), dir);
  EXPECT_EQ(listed.result.status, 0) << listed.result.err;
  EXPECT_EQ(listed.log, games_from(list) + plain.log);
  EXPECT_EQ(fixtures::read_file(out), plain_rom);

  // The menu preview too.
  const Ran menu = run_logged(with(base_plain, {"menu"}), dir);
  const Ran menu_listed = run_logged(with(base, {"menu", "--games", list}), dir);
  EXPECT_EQ(menu_listed.log, games_from(list) + menu.log);
  return fixtures::read_text(list);
}

TEST(CliGamesFileTest, TheUneditedFileGivesTodaysRomOnTheExamples) {
  const std::vector<std::vector<std::string>> switch_sets = {
      {}, {"--no-lookup-names", "--no-clean", "--no-number"}, {"--no-small", "--pad", "--no-use-vars"}};
  for (const auto& switches : switch_sets) {
    SCOPED_TRACE(switches.empty() ? "the examples' settings" : switches[0]);
    TempDir dir;
    std::vector<std::string> base = fixtures::examples_command("list");
    base.erase(base.begin());  // the command comes after
    base = with(base, switches);
    const std::string text = expect_round_trip(base, base, dir);
    if (switches.empty()) {
      EXPECT_NE(text.find("\nBrick Wall (PD) [b1].nes\tBrick Wall\n"), std::string::npos) << text;
      EXPECT_NE(text.find("\nRocket Loop (PD).zip\tRocket Loop\n"), std::string::npos) << text;
    }
  }
}

// Games of their own names, with distinct images, in a folder of their own.
void put_games(const std::string& folder, const std::vector<std::string>& names) {
  fixtures::make_dir(folder);
  std::uint32_t seed = 1;
  for (const std::string& name : names) fixtures::write_file(folder + "/" + name, fixtures::make_ines(0, 1, 1, seed++));
}

// The folder's settings: an empty settings file and variables list, the examples' emulator image, no splash.
std::vector<std::string> folder_args(const TempDir& dir, const std::string& roms) {
  if (!fixtures::file_exists(dir.file("tolvmmw.ini"))) {
    fixtures::write_text(dir.file("tolvmmw.ini"), "");
    fixtures::write_text(dir.file("vars.txt"), "");
  }
  return {"--ini", dir.file("tolvmmw.ini"), "--roms", roms, "--emulator", kExamples + "/tolvane.gba",
          "--vars", dir.file("vars.txt"), "--no-use-splash"};
}

TEST(CliGamesFileTest, TheUneditedFileGivesTodaysRomOnOddNames) {
  const std::vector<std::string> held = {
      "Caf\xC3\xA9 (E).nes",     // UTF-8
      "\xFF\xFE not UTF-8.nes",  // bytes no UTF-8 reader takes
      std::string(251, 'n') + ".nes",  // 255 bytes, the most a name holds
      "Two  (U).nes",                  // cleaned to a title ending in a space
      "a.nes.b.nes",                   // an extension inside
      "(U).nes",                       // cleaned to nothing
      "z.ZIP.nes",
  };
  // Names the file cannot hold are written as comments, and those games are not in a menu made of it.
  const std::vector<std::string> not_held = {"Tab\there.nes", "#1 Hit.nes"};
  for (const char* clean : {"--clean", "--no-clean"}) {
    SCOPED_TRACE(clean);
    TempDir dir;
    std::vector<std::string> all = held;
    all.insert(all.end(), not_held.begin(), not_held.end());
    put_games(dir.file("roms"), all);
    put_games(dir.file("held"), held);
    const std::vector<std::string> switches = {clean, "--number", "--small"};
    const std::string text = expect_round_trip(with(folder_args(dir, dir.file("roms")), switches),
                                               with(folder_args(dir, dir.file("held")), switches), dir);
    EXPECT_NE(text.find("cannot hold: Tab?here.nes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cannot hold: #1 Hit.nes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + std::string(251, 'n') + ".nes\t"), std::string::npos) << text;
  }
}

class CliGamesEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    put_games(roms, {"Alpha (U).nes", "Bravo.nes", "Charlie [!].nes", "Delta.nes"});
    list = dir.file("mine.txt");
  }
  std::vector<std::string> args(const std::string& command) {
    return with(folder_args(dir, roms), {command, "--games", list, "--number", "--no-small", "--no-use-vars"});
  }

  TempDir dir;
  std::string roms;
  std::string list;
};

TEST_F(CliGamesEditTest, TheMenuTakesTheListedGamesInTheFilesOrderWithItsTitles) {
  struct Case {
    const char* what;
    std::string text;
    std::string lines;  // what the run logs of the file before the titles
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"a game removed", "Alpha (U).nes\tAlpha\nCharlie [!].nes\tCharlie\n", "", {"1. Alpha", "2. Charlie"}},
      {"two swapped", "Bravo.nes\tBravo\nAlpha (U).nes\tAlpha\n", "", {"1. Bravo", "2. Alpha"}},
      {"a title longer than an entry holds is cut as any title is",
       "Bravo.nes\tThe Bravo Adventure, Part Two (Remix)\n", "", {"1. The Bravo Adventure, Part "}},
      {"an empty title, or none, is the run's own", "Alpha (U).nes\t\nCharlie [!].nes\n", "",
       {"1. Alpha", "2. Charlie"}},
      {"a listed file the folder does not hold", "Echo.nes\tEcho\nDelta.nes\tDelta\n",
       "Echo.nes is not in the ROM folder, skipping\r\n", {"1. Delta"}},
      {"names are matched as spelled", "delta.nes\tD\nroms\t\n",
       "delta.nes is not in the ROM folder, skipping\r\nroms is not in the ROM folder, skipping\r\nNo roms found in "
       "dir\r\n",
       {}},
      {"a duplicate is taken once, with its first title", "Delta.nes\tD1\nAlpha (U).nes\tA\nDelta.nes\tD2\n",
       "Delta.nes is listed again on line 3, taken once\r\n", {"1. D1", "2. A"}},
      {"comments and blank lines", "# mine\n\n \t \nBravo.nes\tB\n# Alpha (U).nes\tA\n\nDelta.nes\tD\n", "",
       {"1. B", "2. D"}},
      {"CR LF line ends", "Bravo.nes\tB\r\nDelta.nes\r\n", "", {"1. B", "2. Delta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::write_text(list, c.text);
    const Ran r = run_logged(args("menu"), dir);
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    std::string expected = games_from(list) + "Testing Menu Output...........\r\n" + c.lines;
    for (const std::string& t : c.titles) expected += t + "\r\n";
    EXPECT_EQ(r.log, expected + "Done!\r\n");
  }
}

TEST_F(CliGamesEditTest, MakeWritesTheListedGamesInTheFilesOrderWithItsTitles) {
  fixtures::write_text(list, "Delta.nes\tMy Delta, retitled\nAlpha (U).nes\n");
  const std::string out = dir.file("menu.gba");
  const Ran r = run_logged(with(args("make"), {"--out", out}), dir);
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.log, games_from(list) + "Adding Rom 1. My Delta, retitled\r\nAdding Rom 2. Alpha\r\nDone! " + out +
                       " ready to flash.\r\n");
  Bytes expected;
  fixtures::append_aligned(expected, fixtures::read_file(kExamples + "/tolvane.gba"));
  fixtures::append_entry(expected, "1. My Delta, retitled", fixtures::read_file(roms + "/Delta.nes"));
  fixtures::append_entry(expected, "2. Alpha", fixtures::read_file(roms + "/Alpha (U).nes"));
  EXPECT_EQ(fixtures::read_file(out), expected);
}

TEST_F(CliGamesEditTest, JsonTellsWhereEachTitleCameFrom) {
  fixtures::write_text(list, "Bravo.nes\tB\nDelta.nes\n");
  const auto r = fixtures::run_cli(with(args("menu"), {"--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["games"].size(), 2u);
  EXPECT_EQ(doc["games"][0]["title"], "1. B");
  EXPECT_EQ(doc["games"][0]["title_from"], "games_file");
  EXPECT_EQ(doc["games"][1]["title_from"], "file_name");
}

// The file's order, not the names', decides which games a full menu takes.
TEST(CliGamesFileTest, AFileOf5000LinesKeepsTheFirst4096ListedGames) {
  TempDir dir;
  const std::string roms = dir.file("roms");
  fixtures::make_dir(roms);
  std::vector<std::string> names;
  for (int i = 0; i < 4100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "g%04d.nes", i);
    names.push_back(name);
    fixtures::write_text(roms + "/" + name, "x");
  }
  // List Roms names the folder as given, before the run adds its final separator.
  std::string text, expected = "Listing roms in " + roms + "...........\r\n";
  for (int i = 0; i < 900; ++i) {
    const std::string missing = "m" + std::to_string(i) + ".nes";
    text += missing + "\t\n";
    expected += missing + " is not in the ROM folder, skipping\r\n";
  }
  expected += "4 roms left out, a menu holds at most 4096\r\n";
  for (int i = 4099; i >= 0; --i) text += names[i] + "\tTitle\n";
  for (int i = 4099; i >= 4; --i) expected += names[i] + "\r\n";
  const std::string list = dir.file("games.txt");
  fixtures::write_text(list, text);
  const Ran r = run_logged(with(folder_args(dir, roms), {"list", "--games", list}), dir);
  EXPECT_EQ(r.result.status, 0) << r.result.err;
  // Compared line by line, so that a failure shows only the lines that differ.
  EXPECT_EQ(first_difference(r.log, games_from(list) + expected + "Done!\r\n"), "");
}

// A games file that cannot be used stops the run before it starts: one line, and nothing written or replaced.
TEST(CliGamesFileTest, AGamesFileThatCannotBeUsedIsRefusedAndNothingIsLost) {
  TempDir dir;
  put_games(dir.file("roms"), {"a.nes"});
  const std::string folder = dir.file("folder");
  fixtures::make_dir(folder);
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string nul = dir.file("nul.txt");
  fixtures::write_file(nul, Bytes{'a', '.', 'n', 'e', 's', '\n', 0, 'x'});
  const std::string huge = dir.file("huge.txt");
  fixtures::write_text(huge, "a.nes\tA\n");
  ASSERT_EQ(::truncate(huge.c_str(), 1 << 30), 0);  // a GiB, sparse: no disk is used
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder, "Is a directory"},
      {fifo, "not a regular file"},  // never opened for reading, so never waited on
      {nul, "not a text file: it holds a NUL byte"},
      {huge, "larger than 16 MiB, the most a games file may hold"},
      {dir.file("none.txt"), "No such file or directory"},
  };
  const std::string out = dir.file("menu.gba");
  const std::string to = dir.file("mine.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fixtures::write_text(out, "an earlier ROM");
    fixtures::write_text(to, "an earlier games file");
    for (const auto& command : std::vector<std::vector<std::string>>{{"make", "--out", out}, {"games", "--to", to}}) {
      const auto r = fixtures::run_cli(with(folder_args(dir, dir.file("roms")), with(command, {"--games", c.path})));
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "tolvmm: cannot read games file " + c.path + ": " + c.reason + "\n");
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(fixtures::read_text(out), "an earlier ROM");
    EXPECT_EQ(fixtures::read_text(to), "an earlier games file");
  }
}

TEST(CliGamesFileTest, AnUnreadableGamesFileIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  put_games(dir.file("roms"), {"a.nes"});
  const std::string list = dir.file("locked.txt");
  fixtures::write_text(list, "a.nes\tA\n");
  std::vector<std::string> args = with(folder_args(dir, dir.file("roms")), {"menu", "--games", list});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // A build under a folder only root may enter (mktemp -d makes one) is out of that user's reach.
  const std::string reach = fixtures::run_unprivileged([&] {
    return std::string(::access(TOLVMM_CLI_PATH, X_OK) == 0 && ::access(dir.path().c_str(), X_OK) == 0 ? "yes" : "no");
  });
  if (reach != "yes") GTEST_SKIP() << "user 65534 cannot reach the program or the test's folder";
  ASSERT_EQ(::chmod(list.c_str(), 0), 0);
  const std::string seen = fixtures::run_unprivileged([&] {
    const auto r = fixtures::run_cli(args);
    return std::to_string(r.status) + " " + r.err + r.out;
  });
  EXPECT_EQ(seen, "2 tolvmm: cannot read games file " + list + ": Permission denied\n");
}

// The games file tolvmm writes never replaces a file the run reads, and the ROM never replaces the games file or a
// game the file leaves out.
TEST(CliGamesFileTest, NoOutputReplacesTheGamesFileOrAGame) {
  TempDir dir;
  const std::string roms = dir.file("roms");
  put_games(roms, {"a.nes", "b.nes"});
  const std::string list = dir.file("mine.txt");
  const std::string text = "a.nes\tA\n";
  fixtures::write_text(list, text);
  const Bytes b = fixtures::read_file(roms + "/b.nes");
  const auto base = folder_args(dir, roms);

  auto r = fixtures::run_cli(with(base, {"games", "--games", list, "--to", list}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tolvmm: not writing the games file to " + list + ", it is the games file read\n");
  r = fixtures::run_cli(with(base, {"games", "--to", roms + "/b.nes"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tolvmm: not writing the games file to " + roms + "/b.nes, it is a game in the ROM folder\n");

  Ran made = run_logged(with(base, {"make", "--games", list, "--out", list}), dir);
  EXPECT_EQ(made.result.status, 1);
  EXPECT_EQ(made.log, games_from(list) + "Error creating " + list + " file, it is the games file\r\n");
  made = run_logged(with(base, {"make", "--games", list, "--out", roms + "/b.nes"}), dir);
  EXPECT_EQ(made.result.status, 1);
  EXPECT_EQ(made.log, games_from(list) + "Error creating " + roms + "/b.nes file, it is a game in the ROM folder\r\n");

  EXPECT_EQ(fixtures::read_text(list), text);
  EXPECT_EQ(fixtures::read_file(roms + "/b.nes"), b);
}

}  // namespace
