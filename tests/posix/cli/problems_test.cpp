// tolvmm's line on standard error for each failure and warning of a run: the system's reason, with the log unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

using fixtures::TempDir;

// Runs the command-line program through a shell on files in a temporary folder and compares its
// exit status, standard output, standard error and log with expected text. SetUp makes the inputs,
// make() builds the arguments of a ROM build, and run() adds the settings file and log options,
// starts the program and collects the results. The test walks a table of cases and runs each one
// twice, with and without -q. The folder is shared by the whole table, so files made for one case
// stay for the next; only the settings file is emptied before each case, and run() removes the
// log.
class CliProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    fixtures::write_file(roms + "/a.nes", fixtures::make_ines(0, 1, 0, 1));
    fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(256, 1));
    // The empty file gives --ini something to name in each run while setting nothing itself, so a
    // case's values come from its arguments unless its prepare step writes settings.
    fixtures::write_text(ini, "");
  }

  struct Run {
    int status = -1;
    std::string out, err, log;
  };

  // tolvmm with args, its log kept in log.txt; file_limit (blocks of 512 bytes) caps each file it writes, as a full disk
  // would. One block holds what it prints and its log, but not a menu ROM nor a settings file.
  Run run(const std::vector<std::string>& args, bool quiet, int file_limit = -1) const {
    // A write past the limit raises SIGXFSZ, which by default kills the process. An ignored signal
    // stays ignored across exec, so the write fails with "File too large" instead and the program
    // can report it. A negative limit sets neither the trap nor the cap.
    std::string command = file_limit >= 0 ? "trap '' XFSZ; ulimit -f " + std::to_string(file_limit) + "; " : "";
    command += "exec " + fixtures::shell_word(TOLVMM_CLI_PATH);
    std::vector<std::string> all = args;
    // The shared options go in right after the command word, so args must hold at least that one
    // element. The case's own options follow them.
    all.insert(all.begin() + 1, {"--ini", ini, "--log", dir.file("log.txt")});
    if (quiet) all.push_back("-q");
    for (const std::string& a : all) command += " " + fixtures::shell_word(a);
    // The two streams go to separate files, so that each can be compared alone. The shell opens
    // both under the same file limit, which therefore covers them too.
    command += " >" + fixtures::shell_word(dir.file("out.txt")) + " 2>" + fixtures::shell_word(dir.file("err.txt"));
    Run r;
    r.status = fixtures::run_shell(command);
    r.out = fixtures::read_text(dir.file("out.txt"));
    r.err = fixtures::read_text(dir.file("err.txt"));
    r.log = fixtures::read_text(dir.file("log.txt"));
    // Without this, a run that saved no log could be credited with the text of the run before it.
    std::filesystem::remove(dir.file("log.txt"));
    return r;
  }

  // make into out with the test's emulator, and without the list; more options after.
  std::vector<std::string> make(const std::string& out, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"make",    "--roms",         roms, "--emulator", dir.file("emu.gba"), "--out", out,
                                     "--no-use-vars", "--no-lookup-names", "--no-use-splash"};
    // The extra options come last because some repeat or reverse one given above, such as a second
    // --roms or --use-splash after --no-use-splash, and the cases expect the later one to win.
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // Must stay declared before ini, whose initializer calls dir.file(): members are initialized in
  // declaration order.
  TempDir dir;
  std::string roms;
  std::string ini = dir.file("tolvmmw.ini");
};

TEST_F(CliProblemsTest, EachFailureAndWarningTellsItsReasonOnStandardErrorAlsoWhenQuiet) {
  const std::string menu = dir.file("menu.gba");
  // A link that leads nowhere is listed as a game, and opening it fails.
  const std::string broken_roms = dir.file("broken");
  fixtures::make_dir(broken_roms);
  ASSERT_EQ(::symlink(dir.file("gone.nes").c_str(), (broken_roms + "/b.nes").c_str()), 0);
  // Opening a FIFO that has no writer can block, so the case using it expects the program to
  // refuse it as not a regular file rather than wait.
  ASSERT_EQ(::mkfifo(dir.file("fifo.gba").c_str(), 0600), 0);
  fixtures::write_text(dir.file("a-file"), "x");
  // A relative name in the settings file is taken from the program's folder: the line says which file that was.
  const std::string program_dir = std::filesystem::path(TOLVMM_CLI_PATH).parent_path().string();
  const std::string adding = "Adding Rom a\r\n";
  const std::string done = "Done! " + menu + " ready to flash.\r\n";
  const std::string big_roms = dir.file("big");
  // 17 MiB is 17825792 bytes. Two games with 48 bytes added to each, after the 256-byte emulator
  // image, make 35651936 bytes, above the 33554432 of a 32 MiB cartridge.
  constexpr off_t kBigGame = 17 << 20;

  struct Case {
    const char* label;
    std::function<void()> prepare;  // before the runs, e.g. a settings file
    std::vector<std::string> args;
    int file_limit;
    // A warning leaves this at 0: a missing splash or list does not stop make or menu. The same
    // missing list gives 1 for check, which cannot work without it.
    int status;
    std::string log;
    std::string err;  // with -q; without it a make that succeeds adds its "wrote" line
  } cases[] = {
      {"a missing ROM folder", nullptr, {"list", "--roms", dir.file("nope")}, -1, 1,
       "Listing roms in " + dir.file("nope") + "...........\r\nUnable to read files in dir!\r\n",
       "tolvmm: cannot read folder " + dir.file("nope") + ": No such file or directory\n"},
      {"a ROM folder that is a file", nullptr, make(menu, {"--roms", dir.file("a-file")}), -1, 1,
       "Unable to read files in dir!\r\n",
       "tolvmm: cannot read folder " + dir.file("a-file") + ": Not a directory\n"},
      {"size of a missing ROM folder", nullptr,
       {"size", "--roms", dir.file("nope"), "--emulator", dir.file("emu.gba"), "--no-use-splash"}, -1, 1,
       "Unable to read files in dir -> " + dir.file("nope") + "//* <- !\r\n",
       "tolvmm: cannot read folder " + dir.file("nope") + ": No such file or directory\n"},
      {"a missing output folder", nullptr, make(dir.file("nofolder/menu.gba")), -1, 1,
       "Error creating " + dir.file("nofolder/menu.gba") + " file\r\n",
       "tolvmm: cannot create " + dir.file("nofolder/menu.gba") + ": No such file or directory\n"},
      {"a missing emulator image named in the settings",
       [&] { fixtures::write_text(ini, "tolvane=no-such-emulator.gba\n"); },
       {"make", "--roms", roms, "--out", menu, "--no-use-vars", "--no-lookup-names", "--no-use-splash"}, -1, 1,
       "Tolvane file no-such-emulator.gba not found!\r\n",
       "tolvmm: cannot open emulator image " + program_dir + "/no-such-emulator.gba: No such file or directory\n"},
      {"an emulator image that is a FIFO", nullptr, make(menu, {"--emulator", dir.file("fifo.gba")}), -1, 1,
       "Tolvane file " + dir.file("fifo.gba") + " not found!\r\n",
       "tolvmm: cannot open emulator image " + dir.file("fifo.gba") + ": not a regular file\n"},
      {"a full device", nullptr, make("/dev/full"), -1, 1, "Error writing /dev/full file\r\n",
       "tolvmm: cannot write /dev/full: No space left on device\n"},
      {"a file larger than the system allows", nullptr, make(menu), 1, 1, "Error writing " + menu + " file\r\n",
       "tolvmm: cannot write " + menu + ": File too large\n"},
      {"an output that is the emulator image", nullptr, make(dir.path() + "/./emu.gba"), -1, 1,
       "Error creating " + dir.path() + "/./emu.gba file, it is the emulator image\r\n",
       "tolvmm: not writing " + dir.file("emu.gba") + ", it is the emulator image\n"},
      {"a ROM too large to flash",
       [&] {
         // Two games of 17 MiB, of an iNES header and a hole: each fits a cartridge, the two together do not.
         fixtures::make_dir(big_roms);
         for (const char* name : {"/one.nes", "/two.nes"}) {
           fixtures::write_file(big_roms + name, fixtures::make_ines(0, 1, 0, 9));
           // ASSERT_EQ returns from the enclosing function, so a failure here leaves only this
           // lambda and the case still runs.
           ASSERT_EQ(::truncate((big_roms + name).c_str(), kBigGame), 0);
         }
       },
       make(menu, {"--roms", big_roms}), -1, 1,
       "Adding Rom one\r\nAdding Rom two\r\nFile to big please reduce the number of roms\r\nDone! " + menu +
           " is too large to flash.\r\n",
       "tolvmm: " + menu + " is " + std::to_string(256 + 2 * (48 + kBigGame)) +
           " bytes, more than a 32 MiB cartridge holds\n"},
      {"a game that cannot be opened", nullptr, make(menu, {"--roms", broken_roms}), -1, 1,
       "Error opening b.nes file, exiting\r\n",
       "tolvmm: cannot open game " + broken_roms + "/b.nes: No such file or directory\n"},
      {"a missing splash", nullptr, make(menu, {"--use-splash", "--splash", dir.file("splash.bin")}), -1, 0,
       "Splash file not found!\r\n" + adding + done,
       "tolvmm: warning: cannot open splash image " + dir.file("splash.bin") + ": No such file or directory\n"},
      {"a missing list", nullptr,
       {"menu", "--roms", roms, "--vars", dir.file("vars.txt"), "--use-vars", "--no-lookup-names"}, -1, 0,
       "Testing Menu Output...........\r\nVariables file not found, variables won't be added / names looked "
       "up...\r\na\r\nDone!\r\n",
       "tolvmm: warning: cannot open list " + dir.file("vars.txt") + ": No such file or directory\n"},
      {"a missing list for check", nullptr, {"check", "--roms", roms, "--vars", dir.file("vars.txt")}, -1, 1,
       "Checking For Bad Roms...........\r\nVariables file not found, variables won't be added / names looked "
       "up...\r\nUnable to check for bad roms\r\n",
       "tolvmm: cannot open list " + dir.file("vars.txt") + ": No such file or directory\n"},
      {"settings that cannot be saved", nullptr, {"list", "--roms", roms, "--save"}, 1, 1,
       "Listing roms in " + roms + "...........\r\na.nes\r\nDone!\r\n",
       "tolvmm: cannot save settings file " + ini + ": File too large\n"},
  };
  for (const Case& c : cases) {
    // Drops what an earlier case put in the settings, such as its tolvane line. It must come
    // before prepare, which may write this file.
    fixtures::write_text(ini, "");
    // A case given nullptr holds an empty std::function, and calling that would throw.
    if (c.prepare) c.prepare();
    const Run quiet = run(c.args, true, c.file_limit);
    EXPECT_EQ(quiet.status, c.status) << c.label;
    EXPECT_EQ(quiet.err, c.err) << c.label;
    EXPECT_EQ(quiet.out, "") << c.label;
    EXPECT_EQ(quiet.log, c.log) << c.label;

    const Run loud = run(c.args, false, c.file_limit);
    EXPECT_EQ(loud.status, c.status) << c.label;
    EXPECT_EQ(loud.log, c.log) << c.label;
    // The log ends its lines with "\r\n", so the printed text is brought to that form before the
    // two are compared.
    EXPECT_EQ(fixtures::crlf(loud.out), c.log) << c.label;
    // A successful make without -q adds its "wrote" line after any warning. Only the start of that
    // line is checked, as the table does not hold the rest.
    const std::string wrote = c.args[0] == "make" && c.status == 0 ? "tolvmm: wrote " : "";
    EXPECT_EQ(loud.err.substr(0, c.err.size() + wrote.size()), c.err + wrote) << c.label;
  }
  // Looked at once after all the cases, so it also covers the runs whose writing failed midway.
  // rfind with position 0 matches only at the start of the name.
  for (const std::string& name : fixtures::list_names(dir.path()))
    EXPECT_NE(name.rfind(".tolvmm-", 0), 0u) << "a temporary file stays: " << name;
}

}  // namespace
