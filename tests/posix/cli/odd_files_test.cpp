// tolvmm on hostile ROM folders and faults: dangling links, FIFOs and devices, bad archives, odd names, odd lists,
// a full file system. Each case ends with its message and exit status, leaves no file open and nothing behind, and
// never leaves a partial menu ROM: an earlier one at the output path stays byte for byte.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "settings/settings.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// timeout(1) reports a run it had to stop with this status.
constexpr int kTimedOut = 124;
constexpr int kRunSeconds = 60;

std::vector<std::string> open_fds() { return fixtures::list_names("/proc/self/fd"); }

void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// An image that deflates and bzip2 compresses well (zip tools store what does not shrink).
Bytes compressible_ines(int mapper) {
  Bytes image = fixtures::make_ines(mapper, 0, 0, 1);
  for (int i = 0; i < 32768; ++i) image.push_back(static_cast<unsigned char>((i / 7) % 256));
  return image;
}

// The options of one run, given to tolvmm on its command line and to run_action in this process alike.
struct Options {
  std::string mode = "make";  // list, menu, check, make, size
  std::string romfile;        // empty: out/menu.gba
  std::string emulator;       // empty: emu.gba
  std::string vars;           // a variables list; empty runs without the database
  std::string splash;         // a splash image; empty runs without one
  bool pad = false;
};

struct Outcome {
  int status = -1;  // tolvmm's exit status
  std::string log;  // its whole log, as --log saves it
  bool in_process_ok = false;
  std::string in_process_log;
};

class OddFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    out = dir.file("out");
    fixtures::make_dir(roms);
    fixtures::make_dir(out);
    emulator = fixtures::make_bytes(4096, 1);
    fixtures::write_file(dir.file("emu.gba"), emulator);
    earlier = fixtures::make_bytes(1234, 4);
    fixtures::write_file(out + "/menu.gba", earlier);
    game_a = fixtures::make_ines(0, 1, 1, 2);
    fixtures::write_file(roms + "/a.nes", game_a);
    // The program keeps its own files in its folder; here that is the test's folder.
    set_program_dir(dir.path() + "/");
  }

  std::string romfile(const Options& run) const { return run.romfile.empty() ? out + "/menu.gba" : run.romfile; }
  std::string emulator_path(const Options& run) const {
    return run.emulator.empty() ? dir.file("emu.gba") : run.emulator;
  }

  // The switches go through a settings file of the run's own, as a user's would hold them.
  std::vector<std::string> cli_args(const Options& run) const {
    const bool db = !run.vars.empty();
    fixtures::write_text(dir.file("run.ini"), std::string("usevars=") + (db ? "1" : "0") + "\nlookupname=" +
                                                  (db ? "1" : "0") + "\ncleanlist=1\npadsize=" +
                                                  (run.pad ? "1" : "0") + "\nusesplash=" +
                                                  (run.splash.empty() ? "0" : "1") + "\n");
    std::vector<std::string> a = {run.mode, "--ini", dir.file("run.ini"), "--roms", roms, "--emulator",
                                  emulator_path(run), "--out", romfile(run), "-q", "--log", dir.file("log.txt")};
    if (db) a.insert(a.end(), {"--vars", run.vars});
    if (!run.splash.empty()) a.insert(a.end(), {"--splash", run.splash});
    return a;
  }

  // tolvmm under a time limit, so that a run that blocks fails the test instead of hanging it; a prefix (ulimit) can
  // be put before it in the shell.
  static int run_tolvmm(const std::vector<std::string>& args, const std::string& shell_prefix = "",
                        int seconds = kRunSeconds) {
    std::string command = shell_prefix + "exec timeout -k 5 " + std::to_string(seconds) + " " +
                          fixtures::shell_word(TOLVMM_CLI_PATH);
    for (const std::string& a : args) command += " " + fixtures::shell_word(a);
    return fixtures::run_shell(command + " </dev/null >/dev/null 2>&1");
  }

  int run_cli(const Options& run, const std::string& shell_prefix = "", int seconds = kRunSeconds) const {
    return run_tolvmm(cli_args(run), shell_prefix, seconds);
  }

  // The same run inside this process, where what it leaves open can be seen.
  bool run_here(const Options& run, std::string& log) {
    Settings s;
    set_default_settings(s);
    s.rompath = roms;
    s.emulator_image = emulator_path(run);
    s.romfile = romfile(run);
    s.varsfile = run.vars;
    s.usevars = s.lookupname = !run.vars.empty();
    s.splashfile = run.splash;
    s.usesplash = !run.splash.empty();
    s.cleanlist = true;
    s.padsize = run.pad;
    const Action action = run.mode == "list"    ? Action::ListRoms
                          : run.mode == "menu"  ? Action::ListMenu
                          : run.mode == "check" ? Action::CheckBad
                          : run.mode == "size"  ? Action::CheckSize
                                                : Action::MakeRom;
    fixtures::RecordingReporter reporter;
    const std::vector<std::string> before = open_fds();
    const bool ok = run_action(action, s, reporter);
    EXPECT_EQ(open_fds(), before) << "the run left a file open";
    log = reporter.log;
    return ok;
  }

  // Both runs; they must agree. The output folder and the ROM folder are checked by the caller.
  Outcome run_both(const Options& run) {
    const std::vector<std::string> games = fixtures::list_names(roms);
    Outcome o;
    o.status = run_cli(run);
    EXPECT_NE(o.status, kTimedOut) << "tolvmm hung";
    if (o.status == kTimedOut) return o;
    o.log = fixtures::read_text(dir.file("log.txt"));
    o.in_process_ok = run_here(run, o.in_process_log);
    EXPECT_EQ(o.in_process_ok, o.status == 0);
    EXPECT_EQ(o.in_process_log, o.log);
    // Nothing was left where the program or the games are.
    EXPECT_EQ(fixtures::list_names(roms), games);
    EXPECT_FALSE(fixtures::file_exists(dir.file("tolv.temp")));
    const std::string cli = TOLVMM_CLI_PATH;
    EXPECT_FALSE(fixtures::file_exists(cli.substr(0, cli.rfind('/') + 1) + "tolv.temp"));
    return o;
  }

  std::string done() const { return "Done! " + out + "/menu.gba ready to flash.\r\n"; }

  // The earlier menu ROM is still there as it was, and nothing else was left beside it.
  void expect_earlier_rom_kept() const {
    EXPECT_EQ(fixtures::read_file(out + "/menu.gba"), earlier);
    EXPECT_EQ(fixtures::list_names(out), std::vector<std::string>{"menu.gba"});
  }

  void expect_rom(const Bytes& rom) const {
    EXPECT_EQ(fixtures::read_file(out + "/menu.gba"), rom);
    EXPECT_EQ(fixtures::list_names(out), std::vector<std::string>{"menu.gba"});
  }

  // Check Size's line for a total without padding.
  static std::string total_line(std::size_t total) {
    char megabits[32];
    std::snprintf(megabits, sizeof megabits, "%.2f", static_cast<double>(total) / 1048576.0 * 8.0);
    return std::string("Total Romsize = ") + megabits + " Mbit (" + std::to_string(total) + " bytes)\r\n";
  }

  Bytes rom_with_a() const {
    Bytes rom = emulator;
    fixtures::append_entry(rom, "a", game_a);
    return rom;
  }

  TempDir dir;
  std::string roms, out;
  Bytes emulator, earlier, game_a;
};

TEST_F(OddFilesTest, ADanglingLinkNamedAsAGameIsFatalInEveryPassThatOpensGames) {
  ASSERT_EQ(::symlink("gone.nes", (roms + "/x.nes").c_str()), 0);
  fixtures::write_text(dir.file("vars.txt"),
                       "- Sprite following Variables\r\n" + fixtures::crc_hex_after_header(game_a) + "|a|0|0\r\n");
  const std::string error = "Error opening x.nes file, exiting\r\n";
  struct Case {
    const char* mode;
    std::string vars;
    std::string log;
  } cases[] = {
      {"menu", "", "Testing Menu Output...........\r\na\r\n" + error},
      {"check", dir.file("vars.txt"), "Checking For Bad Roms...........\r\n" + error},
      {"make", "", "Adding Rom a\r\n" + error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Options run;
    run.mode = c.mode;
    run.vars = c.vars;
    const Outcome o = run_both(run);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.log, c.log);
    expect_earlier_rom_kept();
  }
  // Listing opens nothing: the link is a name like any other.
  Options list;
  list.mode = "list";
  const Outcome o = run_both(list);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Listing roms in " + roms + "...........\r\na.nes\r\nx.nes\r\nDone!\r\n");
}

TEST_F(OddFilesTest, ADanglingLinkNamedAsAnArchiveIsPassedOverSilently) {
  // An archive that cannot be opened is skipped without a word, whatever the reason.
  ASSERT_EQ(::symlink("gone.zip", (roms + "/x.zip").c_str()), 0);
  const Outcome o = run_both(Options{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Adding Rom a\r\n" + done());
  expect_rom(rom_with_a());
}

TEST_F(OddFilesTest, FifosSocketsAndDevicesArePassedOverAndLinksAreFollowed) {
  // Opening any of these for reading would block (a FIFO without a writer) or never end (/dev/zero).
  ASSERT_EQ(::mkfifo((roms + "/fifo.nes").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((roms + "/fifo.zip").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.file("elsewhere.fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir.file("elsewhere.fifo").c_str(), (roms + "/fifolink.nes").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (roms + "/zero.nes").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (roms + "/zero.zip").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = roms + "/socket.nes";
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(sock);
  // A device node of its own (root may make one; elsewhere the links above stand for it).
  const bool have_node = ::mknod((roms + "/device.nes").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
  if (!have_node) std::printf("note: mknod not permitted here; devices are covered by links to /dev/zero\n");
  // Links to real things are followed: to a game (taken), to a folder (skipped as a folder).
  const Bytes game_b = fixtures::make_ines(2, 2, 0, 7);
  fixtures::write_file(dir.file("b-elsewhere.nes"), game_b);
  ASSERT_EQ(::symlink(dir.file("b-elsewhere.nes").c_str(), (roms + "/b.nes").c_str()), 0);
  fixtures::make_dir(dir.file("folder"));
  ASSERT_EQ(::symlink(dir.file("folder").c_str(), (roms + "/folder.nes").c_str()), 0);

  Options list;
  list.mode = "list";
  Outcome o = run_both(list);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Listing roms in " + roms + "...........\r\na.nes\r\nb.nes\r\nDone!\r\n");

  Options menu;
  menu.mode = "menu";
  o = run_both(menu);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Testing Menu Output...........\r\na\r\nb\r\nDone!\r\n");

  o = run_both(Options{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Adding Rom a\r\nAdding Rom b\r\n" + done());
  Bytes rom = rom_with_a();
  fixtures::append_entry(rom, "b", game_b);
  expect_rom(rom);

  // Check Size scans the folder as the runs do, and passes over the same entries.
  EXPECT_EQ(run_tolvmm({"size", "--ini", dir.file("run.ini"), "--roms", roms, "--emulator", dir.file("emu.gba"), "-q",
                        "--log", dir.file("log.txt")}),
            0);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            total_line(emulator.size() + 48 + game_a.size() + 48 + game_b.size()));
}

TEST_F(OddFilesTest, AnEmulatorSplashOrListThatIsNotARegularFileIsNotFound) {
  // A FIFO without a writer blocks whoever opens it, /dev/zero never ends and /dev/null is empty, a folder cannot be
  // read: none is the file the settings mean, and each is told as that file not found, before anything is written.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("fifolink").c_str()), 0);
  fixtures::make_dir(dir.file("folder"));
  const std::vector<std::string> specials = {dir.file("fifo"), dir.file("fifolink"), "/dev/zero", "/dev/null",
                                             dir.file("folder")};
  // A run that copies /dev/zero into the ROM fails at a few MB instead of filling the disk.
  const std::string limit = "trap '' XFSZ; ulimit -f 8192; ";
  // Long enough for any run here; one that blocks is stopped and fails the case.
  constexpr int kSeconds = 15;
  const std::string no_vars = "Variables file not found, variables won't be added / names looked up...\r\n";
  const std::string without_splash = total_line(emulator.size() + 48 + game_a.size());
  enum class Input { Emulator, Splash, Vars };
  struct Case {
    Input input;
    const char* mode;
    int status;
    std::string log;  // "@" stands for the input's path
    bool rom_made;    // a ROM of the emulator and game a; otherwise the earlier one stays
  } cases[] = {
      {Input::Emulator, "make", 1, "Tolvane file @ not found!\r\n", false},
      {Input::Emulator, "size", 1, "Tolvane file @ not found!\r\n", false},
      {Input::Splash, "make", 0, "Splash file not found!\r\nAdding Rom a\r\n" + done(), true},
      {Input::Splash, "size", 0, "Splash file not found!\r\n" + without_splash, false},
      {Input::Vars, "menu", 0, "Testing Menu Output...........\r\n" + no_vars + "a\r\nDone!\r\n", false},
      {Input::Vars, "check", 1, "Checking For Bad Roms...........\r\n" + no_vars + "Unable to check for bad roms\r\n",
       false},
      {Input::Vars, "make", 0, no_vars + "Adding Rom a\r\n" + done(), true},
  };
  for (const std::string& special : specials) {
    for (const Case& c : cases) {
      SCOPED_TRACE(special + " as " + (c.input == Input::Emulator ? "emulator" : c.input == Input::Splash ? "splash"
                                                                                                          : "vars") +
                   ", " + c.mode);
      // What an earlier case left is cleared away, so that each case is judged on its own.
      for (const std::string& name : fixtures::list_names(out)) std::remove((out + "/" + name).c_str());
      fixtures::write_file(out + "/menu.gba", earlier);
      std::remove(dir.file("log.txt").c_str());
      Options run;
      run.mode = c.mode;
      (c.input == Input::Emulator ? run.emulator : c.input == Input::Splash ? run.splash : run.vars) = special;
      const int status = run_cli(run, limit, kSeconds);
      EXPECT_NE(status, kTimedOut) << "tolvmm hung";
      EXPECT_EQ(status, c.status);
      std::string log = c.log;
      if (const std::size_t at = log.find('@'); at != std::string::npos) log.replace(at, 1, special);
      EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), log);
      if (c.rom_made) {
        expect_rom(rom_with_a());
      } else {
        expect_earlier_rom_kept();
      }
    }
  }
}

TEST_F(OddFilesTest, LinksToAnEmulatorSplashAndListAreFollowed) {
  const Bytes splash = fixtures::make_bytes(301, 9);
  fixtures::write_file(dir.file("splash.bin"), splash);
  fixtures::write_text(dir.file("vars.txt"),
                       "- Sprite following Variables\r\n" + fixtures::crc_hex_after_header(game_a) + "|Linked|7|9\r\n");
  for (const char* name : {"emu.gba", "splash.bin", "vars.txt"})
    ASSERT_EQ(::symlink(dir.file(name).c_str(), dir.file(std::string("link-") + name).c_str()), 0);
  Options run;
  run.emulator = dir.file("link-emu.gba");
  run.splash = dir.file("link-splash.bin");
  run.vars = dir.file("link-vars.txt");
  const Outcome o = run_both(run);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Adding Rom Linked - Variables |7|9\r\n" + done());
  Bytes rom = emulator;
  fixtures::append_aligned(rom, splash);
  fixtures::append_entry(rom, "Linked", game_a, 7, 9);
  expect_rom(rom);
}

TEST_F(OddFilesTest, ArchivesThatCannotBeReadWholeAreSkippedAndTheRunGoesOn) {
  const Bytes image = compressible_ines(1);
  fixtures::write_file(dir.file("x.nes"), image);
  fixtures::make_zip(dir.file("stored.zip"), {{"x.nes", image}}, "stored");
  fixtures::make_zip(dir.file("deflated.zip"), {{"x.nes", image}}, "deflated");
  const Bytes stored = fixtures::read_file(dir.file("stored.zip"));
  const Bytes deflated = fixtures::read_file(dir.file("deflated.zip"));
  ASSERT_EQ(deflated[8], 8) << "the fixture should be deflated";

  // Nearly 4 GiB claimed, in the local header and in the directory, for the few bytes stored.
  Bytes claims = stored;
  const std::size_t directory = [&] {
    const std::string text(claims.begin(), claims.end());
    return text.rfind(std::string("PK\x01\x02", 4));
  }();
  ASSERT_NE(directory, std::string::npos);
  put_u32(claims, 22, 0xFFFFFFF0u);
  put_u32(claims, directory + 24, 0xFFFFFFF0u);
  // Bytes flipped in the middle of the deflated data: inflating fails, or the CRC does not match.
  Bytes damaged = deflated;
  for (std::size_t i = 0; i < 8; ++i) damaged[30 + 5 + 200 + i] ^= 0x5A;
  const Bytes truncated(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(deflated.size() / 2));

  const std::string unreadable = "Unable to read x.zip, skipping\r\n";
  const std::string too_large = "x.zip is too large for a menu ROM, skipping\r\n";
  // An iNES header and 33 MiB of zero bytes: more than a cartridge holds, in a few kilobytes.
  Bytes past_cartridge = image;
  past_cartridge.resize(16);
  past_cartridge.resize(33u << 20, 0);
  const std::string staged = fixtures::shell_word(dir.file("x.nes"));
  // A zip64 member, stored, with bytes changed: only a check of the whole member's CRC can notice.
  ASSERT_EQ(fixtures::run_shell("zip -q -j -0 -fz " + fixtures::shell_word(dir.file("z64.zip")) + " " + staged), 0);
  Bytes z64 = fixtures::read_file(dir.file("z64.zip"));
  const std::size_t z64_data = 30 + static_cast<std::size_t>(z64[26] | z64[27] << 8) + static_cast<std::size_t>(z64[28] | z64[29] << 8);
  for (std::size_t i = 0; i < 8; ++i) z64[z64_data + 1000 + i] ^= 0x5A;
  struct Case {
    const char* label;
    Bytes bytes;          // the archive, or empty when command makes it
    std::string command;  // a real zip tool writing roms/x.zip
    int method;           // the compression method it must have used, or -1
    std::string message;  // what the log says between the two games
  } cases[] = {
      {"claims 4 GiB", claims, "", -1, too_large},
      {"inflates past 32 MiB, claims 4 GiB", fixtures::zip_with_claim("x.nes", past_cartridge, 0xFFFFFFF0u, true), "",
       -1, too_large},
      {"inflates past 32 MiB, claims 4 KiB", fixtures::zip_with_claim("x.nes", past_cartridge, 4096, true), "", -1,
       unreadable},
      {"damaged data", damaged, "", -1, unreadable},
      {"zip64, damaged", z64, "", -1, unreadable},
      {"truncated", truncated, "", -1, ""},
      {"encrypted", {}, "zip -q -j -P secret", -1, unreadable},
      {"bzip2", {}, "zip -q -j -Z bzip2", 12, unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string archive = roms + "/x.zip";
    std::remove(archive.c_str());
    if (c.command.empty()) {
      fixtures::write_file(archive, c.bytes);
    } else {
      ASSERT_EQ(fixtures::run_shell(c.command + " " + fixtures::shell_word(archive) + " " + staged), 0);
    }
    if (c.method >= 0) {
      ASSERT_EQ(fixtures::read_file(archive)[8], c.method) << "the fixture should use this method";
    }
    fixtures::write_file(out + "/menu.gba", earlier);
    const Outcome o = run_both(Options{});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.log, "Adding Rom a\r\n" + c.message + done());
    expect_rom(rom_with_a());
  }
}

TEST_F(OddFilesTest, AZip64ArchiveFromARealZipToolWorksAsAnyOther) {
  const Bytes image = compressible_ines(4);
  fixtures::write_file(dir.file("Zip Sixty-Four (PD).nes"), image);
  ASSERT_EQ(fixtures::run_shell("zip -q -j -fz " + fixtures::shell_word(roms + "/Zip Sixty-Four (PD).zip") + " " +
                                fixtures::shell_word(dir.file("Zip Sixty-Four (PD).nes"))),
            0);
  const Bytes archive = fixtures::read_file(roms + "/Zip Sixty-Four (PD).zip");
  const std::string text(archive.begin(), archive.end());
  ASSERT_NE(text.find(std::string("PK\x06\x06", 4)), std::string::npos) << "no zip64 end of directory";
  const Outcome o = run_both(Options{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Adding Rom a\r\nAdding Rom Zip Sixty-Four\r\n" + done());
  Bytes rom = rom_with_a();
  fixtures::append_entry(rom, "Zip Sixty-Four", image);
  expect_rom(rom);
}

TEST_F(OddFilesTest, OddNamesInADeepFolderWorkAsAnyOtherGame) {
  // A folder of 250 characters (the ROM folder field holds 259), and names that take every path past that.
  std::string deep = dir.path();
  while (deep.size() < 200) deep += "/" + std::string(40, 'd');
  deep += "/" + std::string(249 - deep.size(), 'e');
  ASSERT_EQ(deep.size(), 250u);
  fixtures::make_dir(deep);
  std::remove((roms + "/a.nes").c_str());
  roms = deep;

  struct Game {
    std::string name;
    std::string title;  // cleaned, bytes as they are
    Bytes image;
  };
  const std::string long_nes = std::string(251, 'n') + ".nes";
  const std::string long_zip = std::string(251, 'z') + ".zip";
  ASSERT_EQ(long_nes.size(), 255u);
  std::vector<Game> games = {
      {"Caf\xc3\xa9 \xc3\x96lfen (E).nes", "Caf\xc3\xa9 \xc3\x96lfen", fixtures::make_ines(0, 1, 0, 11)},
      {long_nes, std::string(29, 'n'), fixtures::make_ines(0, 1, 0, 12)},
      {long_zip, std::string(29, 'z'), fixtures::make_ines(0, 1, 0, 13)},
      // Not UTF-8 at all: bytes are names like any others.
      {"\xff\xe9 Latin (F).nes", "\xff\xe9 Latin", fixtures::make_ines(0, 1, 0, 14)},
  };
  for (const Game& g : games) {
    ASSERT_GT(roms.size() + 1 + g.name.size(), 259u);
    if (g.name == long_zip) {
      fixtures::make_zip(roms + "/" + g.name, {{"z.nes", g.image}});
    } else {
      fixtures::write_file(roms + "/" + g.name, g.image);
    }
  }

  Options list;
  list.mode = "list";
  Outcome o = run_both(list);
  EXPECT_EQ(o.status, 0);
  std::string expected = "Listing roms in " + roms + "...........\r\n";
  for (const Game& g : games) expected += g.name + "\r\n";
  EXPECT_EQ(o.log, expected + "Done!\r\n");

  o = run_both(Options{});
  EXPECT_EQ(o.status, 0);
  expected.clear();
  Bytes rom = emulator;
  for (const Game& g : games) {
    expected += "Adding Rom " + g.title + "\r\n";
    fixtures::append_entry(rom, g.title, g.image);
  }
  EXPECT_EQ(o.log, expected + done());
  expect_rom(rom);
}

TEST_F(OddFilesTest, AVariablesListWithNulBytesHugeLinesAndNoFinalLineEnd) {
  std::vector<Bytes> games;
  for (char c = 'b'; c <= 'f'; ++c) {
    games.push_back(fixtures::make_ines(0, 1, 0, static_cast<std::uint32_t>(c)));
    fixtures::write_file(roms + "/" + c + ".nes", games.back());
  }
  const auto crc = [](const Bytes& image) { return fixtures::crc_hex_after_header(image); };
  const std::string nul(1, '\0');
  // The list is read in pieces of at most 199 characters, so a line of 10,000 is seen as many lines: an entry that
  // starts a piece is found, and an entry line keeps only what its first piece holds. A NUL byte ends the text of
  // its line. Variable fields are read whole, however long, and held at the ends of the 32-bit range.
  std::string comment = "#" + std::string(198, 'x') + crc(games[0]) + "|Long Line Game|3|5 ";
  comment += std::string(10000 - comment.size(), 'y');
  std::string list = "Tolvane variables list\r\n- Sprite following Variables\r\n" + comment + "\r\n";
  list += crc(games[1]) + "|" + std::string(9991, 'N') + "|1|2\r\n";
  list += crc(games[2]) + "|Nul" + nul + "Name|7|8\r\n" + nul + "\r\n";
  list += crc(games[3]) + "|Long Vars|1234567890|-99999999999\r\n";
  list += crc(game_a) + "|Last Line|5|6";
  ASSERT_EQ(comment.size(), 10000u);
  fixtures::write_text(dir.file("vars.txt"), list);

  Options run;
  run.vars = dir.file("vars.txt");
  const Outcome o = run_both(run);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log, "Adding Rom Last Line - Variables |5|6\r\n"
                   "Adding Rom Long Line Game - Variables |3|5\r\n"
                   "Adding Rom " + std::string(29, 'N') + "\r\n"
                   "Adding Rom Nul\r\n"
                   "Adding Rom Long Vars - Variables |1234567890|-2147483648\r\n"
                   "Adding Rom f - ROM UNKNOWN TO DATABASE\r\n" + done());
  Bytes rom = emulator;
  fixtures::append_entry(rom, "Last Line", game_a, 5, 6);
  fixtures::append_entry(rom, "Long Line Game", games[0], 3, 5);
  fixtures::append_entry(rom, std::string(29, 'N'), games[1]);
  fixtures::append_entry(rom, "Nul", games[2]);
  fixtures::append_entry(rom, "Long Vars", games[3], 1234567890, INT32_MIN);
  fixtures::append_entry(rom, "f", games[4]);
  expect_rom(rom);
}

// A small file system of its own, so that writing really runs out of space. Where mounting is not permitted, a
// file-size limit stands in for it.
class FullDiskTest : public OddFilesTest {
 protected:
  void SetUp() override {
    OddFilesTest::SetUp();
    const std::string small = dir.file("small");
    fixtures::make_dir(small);
    mounted =
        fixtures::run_shell("mount -t tmpfs -o size=256k tmpfs " + fixtures::shell_word(small) + " 2>/dev/null") == 0;
    if (!mounted) std::printf("note: mount not permitted here; a file-size limit stands in for a full disk\n");
    out = small;
    fixtures::write_file(out + "/menu.gba", earlier);
  }
  void TearDown() override {
    if (mounted) fixtures::run_shell("umount " + fixtures::shell_word(dir.file("small")));
  }

  // With the file system mounted, both runs; otherwise tolvmm alone under the limit.
  Outcome run_full(const Options& run) {
    if (mounted) return run_both(run);
    Outcome o;
    // 500 blocks of 512 bytes: about what the small file system holds.
    o.status = run_cli(run, "trap '' XFSZ; ulimit -f 500; ");
    EXPECT_NE(o.status, kTimedOut) << "tolvmm hung";
    o.log = fixtures::read_text(dir.file("log.txt"));
    return o;
  }

  bool mounted = false;
};

TEST_F(FullDiskTest, RunningOutOfSpaceEndsTheRunAndKeepsTheEarlierRom) {
  const std::string error = "Error writing " + out + "/menu.gba file\r\n";
  struct Case {
    const char* label;
    int games;  // of 128 KiB each
    bool pad;
    std::string log;
  } cases[] = {
      // The second game does not fit.
      {"games", 3, false, "Adding Rom a\r\nAdding Rom g0\r\n" + error},
      // Everything fits but the padding to 256 KiB.
      {"padding", 1, true, "Adding Rom a\r\nAdding Rom g0\r\nPadding ROM...\r\n" + error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (int i = 0; i < 3; ++i) std::remove((roms + "/g" + std::to_string(i) + ".nes").c_str());
    for (int i = 0; i < c.games; ++i)
      fixtures::write_file(roms + "/g" + std::to_string(i) + ".nes",
                           fixtures::make_ines(0, 8, 0, 30 + static_cast<std::uint32_t>(i)));
    Options run;
    run.pad = c.pad;
    const Outcome o = run_full(run);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.log, c.log);
    expect_earlier_rom_kept();
  }
}

TEST_F(OddFilesTest, AnOutputPathThatCannotBeAFileLeavesEverythingAsItWas) {
  fixtures::make_dir(dir.file("folder"));
  ASSERT_EQ(::symlink(dir.file("folder").c_str(), dir.file("folderlink.gba").c_str()), 0);
  const std::vector<std::string> outputs = {
      out,                           // the folder itself
      out + "/",                     // named as a folder
      dir.file("folderlink.gba"),    // a link to a folder
      out + "/menu.gba/inside.gba",  // under a file, as if it were a folder
  };
  for (const std::string& romfile : outputs) {
    SCOPED_TRACE(romfile);
    Options run;
    run.romfile = romfile;
    const Outcome o = run_both(run);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.log, "Error creating " + romfile + " file\r\n");
    expect_earlier_rom_kept();
    EXPECT_TRUE(fixtures::list_names(dir.file("folder")).empty());
  }
}

}  // namespace
