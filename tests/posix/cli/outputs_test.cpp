// tolvmm's outputs never overwrite its inputs: a menu ROM or a saved log that is the same file as the emulator image,
// the splash, the variables list, the settings file or a game (by any spelling, link or hard link) is refused before
// anything is written. And a menu ROM too large for a cartridge is written but not announced as ready to flash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// Every input of a run, each with bytes of its own, and a settings file that names them all.
class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override { make_inputs(); }

  // Also between the cases of a table: everything in dir is made afresh.
  void make_inputs() {
    for (const std::string& name : fixtures::list_names(dir.path())) std::filesystem::remove_all(dir.file(name));
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    fixtures::make_dir(dir.file("other"));
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(4096, 1));
    fixtures::write_file(dir.file("splash.raw"), fixtures::make_bytes(1000, 2));
    fixtures::write_text(dir.file("vars.txt"), "- Sprite following Variables\r\n");
    fixtures::write_file(roms + "/a.nes", fixtures::make_ines(0, 1, 0, 3));
    // The archive is made once (by Python) and copied for each case.
    if (zip.empty()) {
      fixtures::make_zip(roms + "/b.zip", {{"b.nes", fixtures::make_ines(1, 1, 0, 4)}});
      zip = fixtures::read_file(roms + "/b.zip");
    } else {
      fixtures::write_file(roms + "/b.zip", zip);
    }
    fixtures::write_text(ini(), "rompath=" + roms + "\ntolvane=" + dir.file("emu.gba") + "\nvarsfile=" +
                                    dir.file("vars.txt") + "\nsplashfile=" + dir.file("splash.raw") +
                                    "\nusesplash=1\nusevars=1\nlookupname=1\nromfile=" + dir.file("other/menu.gba") +
                                    "\n");
  }

  std::string ini() const { return dir.file("tolvmmw.ini"); }

  // Every file and folder under dir with its bytes: what a refused run must leave exactly as it was.
  std::vector<std::pair<std::string, Bytes>> snapshot() const {
    std::vector<std::pair<std::string, Bytes>> all;
    for (const std::string& folder : {dir.path(), roms, dir.file("other")}) {
      for (const std::string& name : fixtures::list_names(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (S_ISDIR(st.st_mode)) {
          all.emplace_back(path + " (folder)", Bytes{});
        } else {
          all.emplace_back(path + (link ? " (link)" : ""), fixtures::read_file(path));
        }
      }
    }
    return all;
  }

  TempDir dir;
  std::string roms;
  Bytes zip;
};

struct SameFileCase {
  const char* label;
  std::string out;   // the romfile, or the log file, as given on the command line
  const char* role;  // the role in the message
  std::string setup;  // a shell command run in dir first ("" for none)
  std::string shown = {};  // the path as standard error names it, when it is not out: without "." or doubled '/'
};

std::vector<SameFileCase> same_file_cases(const std::string& d) {
  return {
      {"the emulator image", d + "/emu.gba", "the emulator image", ""},
      {"the splash", d + "/splash.raw", "the splash picture", ""},
      {"the variables list", d + "/vars.txt", "the variables list", ""},
      {"the settings file", d + "/tolvmmw.ini", "the settings file", ""},
      {"a loose game", d + "/roms/a.nes", "a game in the ROM folder", ""},
      {"a zipped game", d + "/roms/b.zip", "a game in the ROM folder", ""},
      {"a link to the emulator", d + "/other/link.gba", "the emulator image", "ln -s ../emu.gba other/link.gba"},
      {"a hard link to a game", d + "/other/hard.gba", "a game in the ROM folder", "ln roms/a.nes other/hard.gba"},
      // The folder lists the link as a link, not as the file it leads to.
      {"the file a game's link leads to", d + "/other/target.nes", "a game in the ROM folder",
       "cp roms/a.nes other/target.nes && ln -s ../other/target.nes roms/c.nes"},
      {"a hard link to the settings file", d + "/other/ini.gba", "the settings file", "ln tolvmmw.ini other/ini.gba"},
      {"another spelling of the splash", d + "/roms/../splash.raw", "the splash picture", ""},
      {"another spelling of a game", d + "/other/../roms//./a.nes", "a game in the ROM folder", "",
       d + "/other/../roms/a.nes"},
  };
}

TEST_F(OutputsTest, MakeRomRefusesARomfileThatIsAnInputAndTouchesNothing) {
  for (const SameFileCase& c : same_file_cases(dir.path())) {
    SCOPED_TRACE(c.label);
    make_inputs();
    if (!c.setup.empty()) {
      ASSERT_EQ(fixtures::run_shell("cd " + fixtures::shell_word(dir.path()) + " && " + c.setup), 0);
    }
    const auto before = snapshot();
    // The log goes to another folder, so that the folders looked at hold only what the run might have written.
    TempDir logs;
    const auto r = fixtures::run_cli({"make", "--ini", ini(), "--out", c.out, "-q", "--log", logs.file("log.txt")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(fixtures::read_text(logs.file("log.txt")),
              "Error creating " + c.out + " file, it is " + c.role + "\r\n");
    EXPECT_TRUE(snapshot() == before) << "a file changed, or a file was added";
  }
}

TEST_F(OutputsTest, MakeRomRefusesAGameAFullMenuLeavesOut) {
  // 4096 games come before zzz.nes by name: the run would take them and leave zzz.nes out, but it is a game all the
  // same. The run stops before it reads any game, so they need not be images.
  for (int i = 0; i < 4096; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/a%04d.nes", i);
    fixtures::write_text(roms + name, "");
  }
  const std::string left_out = roms + "/zzz.nes";
  const fixtures::Bytes game = fixtures::make_ines(0, 1, 0, 7);
  fixtures::write_file(left_out, game);
  TempDir logs;
  const auto r = fixtures::run_cli({"make", "--ini", ini(), "--out", left_out, "-q", "--log", logs.file("log.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(logs.file("log.txt")),
            "Error creating " + left_out + " file, it is a game in the ROM folder\r\n");
  EXPECT_EQ(r.err, "tolvmm: not writing " + left_out + ", it is a game in the ROM folder\n");
  EXPECT_EQ(fixtures::read_file(left_out), game);
  EXPECT_EQ(fixtures::list_names(roms).size(), 4096u + 3u);
}

TEST_F(OutputsTest, AnOutputThroughALinkIsMadeWhereTheLinkLeads) {
  // The links' ends do not exist yet: the ROM is made there, and each link stays a link. A link into a folder that is
  // not there creates nothing.
  fixtures::make_dir(dir.file("cart"));
  ASSERT_EQ(::symlink("../cart/menu.gba", dir.file("other/new.gba").c_str()), 0);
  ASSERT_EQ(::symlink("next.gba", dir.file("other/chain.gba").c_str()), 0);
  ASSERT_EQ(::symlink("../cart/end.gba", dir.file("other/next.gba").c_str()), 0);
  ASSERT_EQ(::symlink("../nowhere/menu.gba", dir.file("other/lost.gba").c_str()), 0);
  const struct {
    const char* label;
    std::string out;
    std::string end;
  } cases[] = {
      {"one link", dir.file("other/new.gba"), dir.file("cart/menu.gba")},
      {"a chain of links", dir.file("other/chain.gba"), dir.file("cart/end.gba")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto r = fixtures::run_cli({"make", "--ini", ini(), "--out", c.out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("tolvmm: wrote " + c.end + ": ", 0), 0u) << r.err;
    struct stat st {};
    ASSERT_EQ(::lstat(c.out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const Bytes rom = fixtures::read_file(c.end);
    const Bytes emulator = fixtures::read_file(dir.file("emu.gba"));
    ASSERT_GT(rom.size(), emulator.size());
    EXPECT_TRUE(std::equal(emulator.begin(), emulator.end(), rom.begin()));
  }
  EXPECT_EQ(fixtures::list_names(dir.file("cart")), (std::vector<std::string>{"end.gba", "menu.gba"}));

  const auto lost = fixtures::run_cli({"make", "--ini", ini(), "--out", dir.file("other/lost.gba"), "-q"});
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.out, "");
  EXPECT_EQ(lost.err,
            "tolvmm: cannot create " + dir.file("other/../nowhere/menu.gba") + ": No such file or directory\n");
  EXPECT_FALSE(fixtures::file_exists(dir.file("nowhere")));
}

TEST_F(OutputsTest, MakeRomTakesAnUnusedSplashOrListAndANewFileAsItsOutput) {
  // The splash and the list are inputs only when used; a romfile that does not exist yet is no input at all.
  const struct {
    const char* label;
    std::string out;
    std::vector<std::string> switches;
  } cases[] = {
      {"the splash, not used", dir.file("splash.raw"), {"--no-use-splash"}},
      {"the list, not used", dir.file("vars.txt"), {"--no-use-vars", "--no-lookup-names"}},
      {"a new file", dir.file("other/new.gba"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    make_inputs();
    std::vector<std::string> args = {"make", "--ini", ini(), "--out", c.out, "-q"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes rom = fixtures::read_file(c.out);
    const Bytes emulator = fixtures::read_file(dir.file("emu.gba"));
    ASSERT_GT(rom.size(), emulator.size());
    EXPECT_TRUE(std::equal(emulator.begin(), emulator.end(), rom.begin()));
  }
}

TEST_F(OutputsTest, TheLogIsNotSavedOverTheRomOrAnInput) {
  std::vector<SameFileCase> cases = same_file_cases(dir.path());
  // The ROM the run has just written, though it did not exist when the run began.
  cases.push_back({"the menu ROM just written", dir.file("other/menu.gba"), "the menu ROM", ""});
  cases.push_back({"another spelling of the menu ROM", dir.file("roms/../other/menu.gba"), "the menu ROM", ""});
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.label);
    make_inputs();
    if (!c.setup.empty()) {
      ASSERT_EQ(fixtures::run_shell("cd " + fixtures::shell_word(dir.path()) + " && " + c.setup), 0);
    }
    const auto r = fixtures::run_cli({"make", "--ini", ini(), "-q", "--log", c.out});
    const Bytes rom = fixtures::read_file(dir.file("other/menu.gba"));
    const auto after = snapshot();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolvmm: not saving the log to " + (c.shown.empty() ? c.out : c.shown) + ", it is " + c.role +
                         "\n");
    // The run itself went as it would have: the ROM is whole, and nothing else was written.
    ASSERT_GT(rom.size(), 4096u);
    EXPECT_EQ(Bytes(rom.begin(), rom.begin() + 4096), fixtures::read_file(dir.file("emu.gba")));
    std::remove(dir.file("other/menu.gba").c_str());
    const auto r_again = fixtures::run_cli({"make", "--ini", ini(), "-q"});
    EXPECT_EQ(r_again.status, 0);
    EXPECT_EQ(fixtures::read_file(dir.file("other/menu.gba")), rom);
    EXPECT_TRUE(snapshot() == after) << "the log was written over a file, or a file was added";
  }
}

// Runs program with args in a mount namespace of its own, in which the file source is bind-mounted onto target and,
// when table is not empty, the file table onto the program's /proc/PID/mountinfo (/proc/self/mountinfo to it): the
// mounts end with the run, and no other process sees them. Status 125 when a mount could not be made.
fixtures::CliResult run_with_mount(const std::string& source, const std::string& target, const std::string& table,
                                   const std::string& program, const std::vector<std::string>& args) {
  // The shell's process becomes the program's (exec), so $$ is the program's process ID.
  std::vector<std::string> argv = {
      "-c", "exec unshare --mount --propagation private /bin/sh -c \"$1\" mounted \"$@\"", "outer",
      "mount --bind \"$2\" \"$3\" || exit 125; "
      "if [ -n \"$4\" ]; then mount --bind \"$4\" /proc/$$/mountinfo || exit 125; fi; "
      "shift 4; exec \"$@\"",
      source, target, table, program};
  argv.insert(argv.end(), args.begin(), args.end());
  return fixtures::run_program("/bin/sh", argv);
}

// Why a file cannot be bind-mounted in a private mount namespace here (Linux's, for root); "" when it can.
std::string why_no_private_mount() {
  if (::geteuid() != 0) return "a bind mount needs root";
  TempDir probe;
  fixtures::write_text(probe.file("source"), "s");
  fixtures::write_text(probe.file("target"), "t");
  fixtures::write_text(probe.file("table"), "m");
  const auto r = run_with_mount(probe.file("source"), probe.file("target"), probe.file("table"), "/bin/cat",
                                {probe.file("target"), "/proc/self/mountinfo"});
  if (r.status != 0 || r.out != "sm") return "unshare --mount --propagation private and mount --bind failed: " + r.err;
  return "";
}

TEST_F(OutputsTest, AnOutputThatIsTheFileMountedOnAGameIsRefused) {
  // A file mounted on a game's name is what the game reads as; the folder listing still tells the inode underneath.
  const std::string why = why_no_private_mount();
  if (!why.empty()) GTEST_SKIP() << why;
  // A link to the ROM folder, and a mount table whose last line has lost its end.
  TempDir aside;
  ASSERT_EQ(::symlink(roms.c_str(), aside.file("roms").c_str()), 0);
  fixtures::write_text(aside.file("cut-short"), "22 1 8:1 / / rw - ext4 /dev/sda1 rw");
  const struct {
    const char* label;
    std::string game;
    std::string rompath;
    std::string table = {};  // what the run reads as its mount table, when not the system's
  } cases[] = {
      {"a game's name", "a.nes", roms},
      // The kernel's mount table writes a space, a tab and a backslash as octal escapes.
      {"a name the mount table escapes", "my \\ game\t1.nes", roms},
      // The mount table names the folder by its real path.
      {"a ROM folder reached through a link", "a.nes", aside.file("roms")},
      // Without a whole mount table every game is looked up by name.
      {"a mount table cut short", "a.nes", roms, aside.file("cut-short")},
  };
  for (const auto& c : cases) {
    for (const bool log : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (log ? ": list --log" : ": make --out"));
      make_inputs();
      if (c.game != "a.nes") fixtures::write_file(roms + "/" + c.game, fixtures::make_ines(0, 1, 0, 6));
      TempDir elsewhere;
      const std::string source = elsewhere.file("real.nes");
      const Bytes real = fixtures::make_ines(0, 1, 0, 5);
      fixtures::write_file(source, real);
      const auto before = snapshot();
      TempDir logs;
      const std::vector<std::string> args =
          log ? std::vector<std::string>{"list", "--ini", ini(), "--roms", c.rompath, "-q", "--log", source}
              : std::vector<std::string>{"make",  "--ini", ini(), "--roms", c.rompath, "--out", source,
                                         "-q",    "--log", logs.file("log.txt")};
      const auto r = run_with_mount(source, c.rompath + "/" + c.game, c.table, TOLVMM_CLI_PATH, args);
      EXPECT_EQ(r.status, 1) << r.err;
      if (log) {
        EXPECT_EQ(r.err, "tolvmm: not saving the log to " + source + ", it is a game in the ROM folder\n");
      } else {
        EXPECT_EQ(r.err, "tolvmm: not writing " + source + ", it is a game in the ROM folder\n");
        EXPECT_EQ(fixtures::read_text(logs.file("log.txt")),
                  "Error creating " + source + " file, it is a game in the ROM folder\r\n");
      }
      EXPECT_EQ(fixtures::read_file(source), real);
      EXPECT_EQ(fixtures::list_names(elsewhere.path()), std::vector<std::string>{"real.nes"});
      EXPECT_TRUE(snapshot() == before) << "a file changed, or a file was added";
    }
  }
}

// A loose game of size bytes: an iNES header and a hole, so that it costs neither time nor disk space to make.
void make_sparse_game(const std::string& path, off_t size) {
  fixtures::write_file(path, fixtures::make_ines(0, 1, 0, 9));
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST_F(OutputsTest, AMenuRomLargerThanACartridgeIsWrittenButNotReady) {
  // Two games of 17 MiB: each fits a cartridge, the two together do not.
  TempDir big;
  constexpr off_t kGame = 17 << 20;
  make_sparse_game(big.file("one.nes"), kGame);
  make_sparse_game(big.file("two.nes"), kGame);
  TempDir logs;
  const auto r = fixtures::run_cli({"make", "--ini", ini(), "--roms", big.path(), "--out", big.file("menu.gba"),
                                    "--no-use-splash", "--no-use-vars", "--no-lookup-names", "-q", "--log",
                                    logs.file("log.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(logs.file("log.txt")),
            "Adding Rom one\r\nAdding Rom two\r\nFile to big please reduce the number of roms\r\n"
            "Done! " + big.file("menu.gba") + " is too large to flash.\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(big.file("menu.gba").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4096 + 2 * (48 + kGame));
  EXPECT_EQ(fixtures::list_names(big.path()), (std::vector<std::string>{"menu.gba", "one.nes", "two.nes"}));
}

TEST_F(OutputsTest, AMenuRomOfExactlyACartridgeIsReady) {
  TempDir big;
  constexpr off_t kCartridge = 32 << 20;
  make_sparse_game(big.file("one.nes"), kCartridge - 4096 - 48);
  TempDir logs;
  const auto r = fixtures::run_cli({"make", "--ini", ini(), "--roms", big.path(), "--out", big.file("menu.gba"),
                                    "--no-use-splash", "--no-use-vars", "--no-lookup-names", "-q", "--log",
                                    logs.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fixtures::read_text(logs.file("log.txt")),
            "Adding Rom one\r\nDone! " + big.file("menu.gba") + " ready to flash.\r\n");
}

}  // namespace
