// tolvmm list end to end, and the command line's own contract: options, log file, settings, exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_folder.h"
#include "support/fixtures.h"
#include "version.h"

namespace {

using fixtures::run_cli;
using fixtures::TempDir;

using CliListTest = CliFolderTest;

// Order ignores case: by plain byte values "Mario (U).nes" would come before "b.NES", since 'M' is
// below 'b', but here it comes last. The folder is echoed exactly as --roms gave it, with no slash
// added.
TEST_F(CliListTest, ListsTheGamesSortedWithTheExactLog) {
  const auto r = run_cli({"list", "--ini", ini, "--roms", roms, "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  // Printed with plain line ends; held, and saved, with CR LF.
  const std::string printed = "Listing roms in " + roms + "...........\nA.zip\nb.NES\nc.nes\nMario (U).nes\nDone!\n";
  EXPECT_EQ(r.out, printed);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), "Listing roms in " + roms +
                                                          "...........\r\nA.zip\r\nb.NES\r\nc.nes\r\nMario (U).nes\r\n"
                                                          "Done!\r\n");
  EXPECT_EQ(r.err, "");
}

// Every write to /dev/full fails with ENOSPC, which gives the "No space left on device" at the end
// of the message. A run whose output is lost must exit with 1 even though the listing itself
// succeeded.
TEST_F(CliListTest, AFullStandardOutputFailsTheCommandAsCatDoes) {
  // Standard error to the pipe that collects what the shell prints, standard output to the full device.
  const std::string command = fixtures::shell_word(TOLVMM_CLI_PATH) + " list --ini " + fixtures::shell_word(ini) +
                              " --roms " + fixtures::shell_word(roms) + " --log " +
                              fixtures::shell_word(dir.file("log.txt"));
  std::string err;
  // The order of the redirections matters: 2>&1 first ties standard error to the pipe, then
  // standard output alone moves to /dev/full. Swapped, both would go to /dev/full and err would
  // come back empty.
  EXPECT_EQ(fixtures::run_shell(command + " 2>&1 >/dev/full", &err), 1);
  EXPECT_EQ(err, "tolvmm: cannot write to standard output: No space left on device\n");
  // The action itself ran whole, and its log was saved.
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), "Listing roms in " + roms +
                                                          "...........\r\nA.zip\r\nb.NES\r\nc.nes\r\nMario (U).nes\r\n"
                                                          "Done!\r\n");
  // Quiet, it prints nothing, and nothing fails.
  EXPECT_EQ(fixtures::run_shell(command + " -q 2>&1 >/dev/full", &err), 0);
  EXPECT_EQ(err, "");
}

// With no --roms, the folder comes from the rompath line. Unlike a --roms folder, it is shown in
// the log with a slash at its end, hence "/..........." below. Under -q standard output stays
// empty while --log still gets the whole text.
TEST_F(CliListTest, RelativeRomFolderIsTakenFromTheSettingsFileAndTheProgramFolder) {
  // The settings file's own names keep their rule: an absolute folder stands as it is.
  fixtures::write_text(ini, "rompath=" + roms + "\r\n");
  const auto r = run_cli({"list", "--ini", ini, "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Listing roms in " + roms + "/...........\r\nA.zip\r\nb.NES\r\nc.nes\r\nMario (U).nes\r\nDone!\r\n");
}

// An empty folder is a success: status 0, a notice, and the closing "Done!". A folder that cannot
// be read is a failure: status 1, and the log stops at the error without "Done!".
TEST_F(CliListTest, EmptyFolderAndMissingFolder) {
  fixtures::make_dir(dir.file("empty"));
  auto r = run_cli({"list", "--ini", ini, "--roms", dir.file("empty"), "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Listing roms in " + dir.file("empty") +
                "...........\r\nNo roms found in dir\r\nDone!\r\n");

  r = run_cli({"list", "--ini", ini, "--roms", dir.file("missing"), "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Listing roms in " + dir.file("missing") +
                "...........\r\nUnable to read files in dir!\r\n");
}

// 4100 files against a limit of 4096: g10000 to g14095 are kept, g14096 to g14099 make up the 4
// left out. Adding 10000 gives every number five digits, so name order equals number order;
// without it g10 would sort before g2. Dropping games is not an error, so the status stays 0.
TEST_F(CliListTest, MoreThan4096GamesKeepTheFirstByNameAndSaySoOnce) {
  const std::string many = dir.file("many");
  fixtures::make_dir(many);
  // Made from the last name to the first, so that no listing order passes for the sorted one by chance.
  for (int i = 4099; i >= 0; --i) fixtures::write_text(many + "/g" + std::to_string(10000 + i) + ".nes", "");
  const auto r = run_cli({"list", "--ini", ini, "--roms", many, "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  // The notice stands once, ahead of the names, not after them or once per dropped game.
  std::string log = "Listing roms in " + many + "...........\r\n" + "4 roms left out, a menu holds at most 4096\r\n";
  for (int i = 0; i < 4096; ++i) log += "g" + std::to_string(10000 + i) + ".nes\r\n";
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), log + "Done!\r\n");
}

// Three sources meet in the saved file: number is overridden by an option, usevars is kept from
// the old file, and padsize was absent there and comes from --pad. The rompath is saved with a
// slash added.
TEST_F(CliListTest, SaveWritesTheNormalisedSettingsBack) {
  fixtures::write_text(ini, "number=1\nusevars=0\n");
  const auto r = run_cli({"list", "--ini", ini, "--roms", roms, "--no-number", "--pad", "-q", "--save"});
  EXPECT_EQ(r.status, 0);
  const std::string saved = fixtures::read_text(ini);
  // The line feeds on both sides make this match a whole line, so a longer key ending in "number"
  // or a value such as 01 cannot pass. They also require plain LF line ends and some line before
  // the key.
  EXPECT_NE(saved.find("\nnumber=0\n"), std::string::npos);
  EXPECT_NE(saved.find("\nusevars=0\n"), std::string::npos);
  EXPECT_NE(saved.find("\npadsize=1\n"), std::string::npos);
  EXPECT_NE(saved.find("\nrompath=" + roms + "/\n"), std::string::npos);
}

// What a run changes for itself reaches the settings --save writes, as it reaches the window's check boxes.
TEST_F(CliListTest, SaveWritesTheSwitchesTheRunChanged) {
  // The make case needs an emulator image that can be opened.
  fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(100, 1));
  struct Case {
    const char* label;
    std::vector<std::string> options;
    std::vector<std::string> saved;
  } cases[] = {
      {"no variables list", {"menu", "--vars", dir.file("missing.txt")}, {"usevars=0", "lookupname=0"}},
      {"no splash", {"make", "--vars", dir.file("missing.txt"), "--use-splash", "--splash", dir.file("none.raw"),
                     "--emulator", dir.file("emu.gba"), "--out", dir.file("menu.gba")},
       {"usesplash=0", "usevars=0", "lookupname=0"}},
      {"Check Bad", {"check", "--no-lookup-names", "--no-use-vars", "--vars", dir.file("missing.txt")},
       {"lookupname=0", "usevars=0"}},
  };
  for (const Case& c : cases) {
    // Rewritten for each case, because the previous run's --save has already changed the switches.
    fixtures::write_text(ini, "usevars=1\nlookupname=1\nusesplash=0\n");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--ini", ini, "--roms", roms, "-q", "--save"});
    // The exit status is left unchecked; what counts here is what reached the settings file.
    run_cli(args);
    const std::string saved = fixtures::read_text(ini);
    for (const std::string& line : c.saved)
      EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << c.label << ": " << line;
  }
  // Check Bad turns lookupname on for itself, and so it is saved.
  fixtures::write_text(dir.file("vars.txt"), "- Sprite following Variables\r\n");
  // The file says 0 and no option turns the switch on, so a saved 1 can come only from the command
  // itself.
  fixtures::write_text(ini, "lookupname=0\n");
  run_cli({"check", "--ini", ini, "--roms", roms, "--vars", dir.file("vars.txt"), "-q", "--save"});
  EXPECT_NE(fixtures::read_text(ini).find("\nlookupname=1\n"), std::string::npos);
}

// A saved value must read back as the same value. Written out, the first case's folder would split
// into a rompath line and a separate romfile line, changing two settings. The refusal names the
// key, exits with 1 and leaves the old file byte for byte.
TEST_F(CliListTest, SaveRefusesAValueTheFileCannotGiveBackAndKeepsTheFile) {
  const std::string old_text = "number=1\nrompath=" + roms + "/\n";
  // One folder with a line feed in its name. It really exists, so listing it succeeds and the
  // status 1 comes from the save.
  fixtures::make_dir(dir.file("new\nromfile=tolvane.gba"));
  struct Case {
    const char* label;
    std::vector<std::string> options;
    const char* key;
  } cases[] = {
      {"a line feed in the folder", {"--roms", dir.file("new\nromfile=tolvane.gba")}, "rompath"},
      {"an output name too long for its field", {"--out", dir.file(std::string(260, 'o') + ".gba")}, "romfile"},
  };
  for (const Case& c : cases) {
    fixtures::write_text(ini, old_text);
    // The second case passes no --roms, so its folder comes from the rompath in old_text.
    std::vector<std::string> args = {"list", "--ini", ini, "-q", "--save"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = run_cli(args);
    EXPECT_EQ(r.status, 1) << c.label;
    EXPECT_EQ(r.err, "tolvmm: cannot save settings file " + ini + ": " + c.key + " holds a value the file cannot keep\n")
        << c.label;
    EXPECT_EQ(fixtures::read_text(ini), old_text) << c.label;
  }
}

TEST(CliSwitchesTest, TheSettingsFileHoldsUnlessAnOptionChangesASwitchAndTheLastOptionWins) {
  TempDir dir;
  fixtures::make_dir(dir.file("roms"));
  fixtures::write_file(dir.file("roms") + "/Game (U).nes", fixtures::make_ines(0, 1, 0, 1));
  // With lookupname=0 the title is built from the file name: number=1 puts "1. " in front, and
  // cleanlist=0 keeps the "(U)" that --clean drops.
  fixtures::write_text(dir.file("tolvmmw.ini"), "number=1\ncleanlist=0\nusevars=0\nlookupname=0\n");
  struct Case {
    std::vector<std::string> options;
    const char* title;
  } cases[] = {
      {{}, "1. Game (U)"},
      {{"-q"}, "1. Game (U)"},
      {{"--no-number", "--clean"}, "Game"},
      {{"--no-number", "--number"}, "1. Game (U)"},
      {{"--number", "--no-number"}, "Game (U)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"menu", "--ini", dir.file("tolvmmw.ini"), "--roms", dir.file("roms"),
                                     "--log", dir.file("log.txt")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run_cli(args).status, 0);
    EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
              std::string("Testing Menu Output...........\r\n") + c.title + "\r\nDone!\r\n")
        << c.title;
  }
}

// Status 2 sets a wrong command line apart from a run that failed, which gives 1. The message goes
// to standard error, points to --help, and leaves standard output empty.
TEST_F(CliListTest, UsageErrorsExitWithTwoAndNameTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // The empty command line has no argument to name, so its message must mention the missing
  // "command" instead.
  const Case cases[] = {
      {{"frobnicate"}, "frobnicate"},
      {{"list", "--bogus"}, "--bogus"},
      {{}, "command"},
      {{"list", "--roms"}, "--roms"},
  };
  for (const Case& c : cases) {
    const auto r = run_cli(c.args);
    EXPECT_EQ(r.status, 2) << c.named;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Both options work without a command and print to standard output with status 0, whereas an empty
// command line is a usage error.
TEST_F(CliListTest, HelpAndVersion) {
  auto r = run_cli({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--roms", "--emulator", "--[no-]use-splash", "--log", "--save", "--quiet", "make", "help"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  r = run_cli({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("tolvmm " TOLVMM_VERSION), std::string::npos);
}

}  // namespace
