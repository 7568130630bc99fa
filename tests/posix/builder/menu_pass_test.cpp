// List Menu and Make Rom through the run frame: titles, the four log line forms, numbering, and whole menu ROMs.
#include "builder/menu_pass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/run_folder.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

class MenuPassTest : public RunFolderTest {
 protected:
  // The base class sets up first, since the file names and the emulator image written here build
  // on its folder and settings. 1001 bytes is deliberately no multiple of four, so every expected
  // ROM also shows the filler after the emulator.
  void SetUp() override {
    RunFolderTest::SetUp();
    name_files_in_dir();
    emulator = fixtures::make_bytes(1001, 77);
    fixtures::write_file(settings.emulator_image, emulator);
  }

  // Each entry is a checksum, a title and up to two variables, parted by bars and ended by CR LF.
  // The heading line comes before them.
  void write_list(const std::string& entries) {
    fixtures::write_text(settings.varsfile, "- Sprite following Variables\r\n" + entries);
  }

  Bytes emulator_padded() const {
    Bytes rom = emulator;
    // Rounds up to a multiple of four with zeros: (1001 + 3) / 4 * 4 = 1004, so three bytes are
    // added.
    rom.resize((rom.size() + 3) / 4 * 4, 0);
    return rom;
  }

  Bytes emulator;
};

TEST_F(MenuPassTest, ListMenuDropsWhatIsNotAnInesImageWithoutUsingANumber) {
  fixtures::write_file(roms + "/b.nes", fixtures::make_ines(0, 1, 1, 1));
  // The archive's first member is a text, and the iNES image behind it does not save the archive
  // from being dropped. As a.zip comes before b.nes, a number spent on it would show as "2. b".
  fixtures::make_zip(roms + "/a.zip", {{"readme.txt", Bytes{'h', 'i', '\r', '\n'}}, {"a.nes", fixtures::make_ines(0, 1, 0, 2)}});
  settings.number = true;
  settings.usevars = settings.lookupname = false;
  EXPECT_TRUE(run_action(Action::ListMenu, settings, reporter));
  EXPECT_EQ(log_text(), "Testing Menu Output...........\r\n1. b\r\nDone!\r\n");
}

TEST_F(MenuPassTest, ListMenuTitlesFromTheDatabaseAndTheSwitches) {
  const Bytes known = fixtures::make_ines(0, 2, 1, 3);     // 40976 bytes: small
  const Bytes big = fixtures::make_ines(1, 16, 0, 4);      // 262160 bytes: not small
  fixtures::write_file(roms + "/known.nes", known);
  // This game is not in the list, so its title is its file name without the tags. By plain byte
  // order "Z" would come before "k", but the expected menu has known.nes first.
  fixtures::write_file(roms + "/Zelda II (U) [!].nes", big);
  write_list(fixtures::crc_hex_after_header(known) + "|Star Garden (PD) [!]|1|2\r\n");
  settings.number = settings.showsmall = true;
  EXPECT_TRUE(run_action(Action::ListMenu, settings, reporter));
  // The listed title loses its tags too. A small game is marked with a star, and the other gets
  // two spaces, so that the numbers stay in line.
  EXPECT_EQ(log_text(), "Testing Menu Output...........\r\n* 1. Star Garden\r\n  2. Zelda II\r\nDone!\r\n");
}

TEST_F(MenuPassTest, MakeRomWritesEveryEntryWithItsLogLine) {
  const Bytes with_vars = fixtures::make_ines(0, 1, 1, 5);
  const Bytes empty_var1 = fixtures::make_ines(2, 1, 0, 6, 1);  // one extra byte: three filler bytes follow
  const Bytes name_only = fixtures::make_ines(3, 1, 0, 7);
  const Bytes unknown = fixtures::make_ines(4, 1, 0, 8);
  fixtures::write_file(roms + "/a.nes", with_vars);
  fixtures::write_file(roms + "/b.nes", empty_var1);
  fixtures::make_zip(roms + "/c.zip", {{"c.nes", name_only}});
  fixtures::write_file(roms + "/d (U).nes", unknown);
  // The three entries differ in their variables: both given, the first left empty, and none.
  // Beta's log line shows no variables, yet its entry in the ROM carries 0 and 5. The fourth game,
  // d, is not listed, which gives the last form of the log line.
  write_list(fixtures::crc_hex_after_header(with_vars) + "|Alpha|1|4\r\n" +
             fixtures::crc_hex_after_header(empty_var1) + "|Beta||5\r\n" +
             fixtures::crc_hex_after_header(name_only) + "|Gamma\r\n");
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(),
            "Adding Rom Alpha - Variables |1|4\r\n"
            "Adding Rom Beta\r\n"
            "Adding Rom Gamma\r\n"
            "Adding Rom d - ROM UNKNOWN TO DATABASE\r\n"
            "Done! " + settings.romfile + " ready to flash.\r\n");
  // The whole ROM is compared byte for byte, so the order of the entries, their variables and the
  // filler between them are all checked.
  Bytes expected = emulator_padded();
  fixtures::append_entry(expected, "Alpha", with_vars, 1, 4);
  fixtures::append_entry(expected, "Beta", empty_var1, 0, 5);
  fixtures::append_entry(expected, "Gamma", name_only, 0, 0);
  fixtures::append_entry(expected, "d", unknown, 0, 0);
  EXPECT_EQ(fixtures::read_file(settings.romfile), expected);
}

TEST_F(MenuPassTest, MakeRomWithoutVariablesCarriesZeros) {
  const Bytes game = fixtures::make_ines(0, 1, 0, 9);
  fixtures::write_file(roms + "/Tetris (U).nes", game);
  // The list holds 7 and 9 for this very game, so the zeros expected below come from the switch
  // and not from a missing entry.
  write_list(fixtures::crc_hex_after_header(game) + "|Tetris|7|9\r\n");
  settings.usevars = false;
  settings.lookupname = false;
  settings.number = true;
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(), "Adding Rom 1. Tetris\r\nDone! " + settings.romfile + " ready to flash.\r\n");
  Bytes expected = emulator_padded();
  // The number is part of the title stored in the ROM, not only of the log line.
  fixtures::append_entry(expected, "1. Tetris", game, 0, 0);
  EXPECT_EQ(fixtures::read_file(settings.romfile), expected);
}

TEST_F(MenuPassTest, MissingListTurnsTheDatabaseSwitchesOffAndTheRunGoesOn) {
  const Bytes game = fixtures::make_ines(0, 1, 0, 10);
  // No list is written in this test, so the variables file is missing. With the lookup switched
  // off, x is logged without the note that it is unknown to the database.
  fixtures::write_file(roms + "/x.nes", game);
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(),
            "Variables file not found, variables won't be added / names looked up...\r\n"
            "Adding Rom x\r\n"
            "Done! " + settings.romfile + " ready to flash.\r\n");
  EXPECT_FALSE(after_changes().usevars);
  EXPECT_FALSE(after_changes().lookupname);
}

TEST_F(MenuPassTest, AGameThatCannotBeOpenedEndsTheRunAndKeepsTheEarlierRom) {
  const Bytes earlier = fixtures::make_bytes(333, 11);
  fixtures::write_file(settings.romfile, earlier);
  fixtures::write_file(roms + "/a.nes", fixtures::make_ines(0, 1, 0, 12));
  // A link to a missing target is found by the folder scan but fails to open. Unlike a file
  // without read permission, it fails for a privileged user as well.
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), (roms + "/b.nes").c_str()), 0);
  fixtures::write_file(roms + "/c.nes", fixtures::make_ines(0, 1, 0, 13));
  settings.usevars = settings.lookupname = false;
  EXPECT_FALSE(run_action(Action::MakeRom, settings, reporter));
  // Game a was already added when b failed, and c is never reached. Even so, the earlier ROM must
  // be left unchanged.
  EXPECT_EQ(log_text(), "Adding Rom a\r\nError opening b.nes file, exiting\r\n");
  EXPECT_EQ(fixtures::read_file(settings.romfile), earlier);

  // Without this the text of the Make Rom run would stand before that of the next one.
  clear_log();
  EXPECT_FALSE(run_action(Action::ListMenu, settings, reporter));
  EXPECT_EQ(log_text(), "Testing Menu Output...........\r\na\r\nError opening b.nes file, exiting\r\n");
}

TEST_F(MenuPassTest, EmptyFolderStillMakesARomOfTheEmulatorAlone) {
  settings.padsize = true;
  settings.usevars = settings.lookupname = false;
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(), "No roms found in dir\r\nPadding ROM...\r\nDone! " + settings.romfile + " ready to flash.\r\n");
  Bytes expected = emulator_padded();
  // The emulator's 1004 bytes are filled with zeros up to 1024 by padsize.
  expected.resize(1024, 0);
  EXPECT_EQ(fixtures::read_file(settings.romfile), expected);
}

TEST_F(MenuPassTest, MakeRomLogsItsStartBeforeWhatTheFolderScanFound) {
  // Make Rom scans its folder before it opens the output (none of its games may be the output), but its lines
  // keep the order of every run: the start's (output, emulator, splash), then the scan's.
  const struct {
    const char* label;
    bool folder;         // the ROM folder exists
    bool emulator;       // the emulator image exists
    bool splash;         // usesplash, without a splash file
    bool output_folder;  // romfile names a folder
    bool ok;
    std::string log;
  } cases[] = {
      {"no splash, no games", true, true, true, false, true,
       "Splash file not found!\r\nNo roms found in dir\r\nDone! " + dir.file("menu.gba") + " ready to flash.\r\n"},
      {"no folder", false, true, false, false, false, "Unable to read files in dir!\r\n"},
      {"no splash, no folder", false, true, true, false, false,
       "Splash file not found!\r\nUnable to read files in dir!\r\n"},
      {"no emulator, no folder", false, false, false, false, false,
       "Tolvane file " + dir.file("tolvane.gba") + " not found!\r\n"},
      {"no output, no folder", false, true, false, true, false, "Error creating " + dir.file("out") + " file\r\n"},
  };
  // A folder under the output's name makes creating the output fail.
  fixtures::make_dir(dir.file("out"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clear_log();
    // Takes away the ROM of an earlier case, so that the listing at the end shows what this case
    // alone left behind.
    std::remove(dir.file("menu.gba").c_str());
    settings.rompath = c.folder ? roms : dir.file("missing");
    // The image is moved aside, not deleted, and moved back before the folder is listed. The next
    // cases need it, and the expected names include it every time.
    if (!c.emulator) std::rename(dir.file("tolvane.gba").c_str(), dir.file("tolvane.gba.gone").c_str());
    settings.usesplash = c.splash;
    // No file of this name is ever written, so a case with usesplash set gets the "not found"
    // line, provided the run comes as far as the splash.
    settings.splashfile = dir.file("splash.raw");
    settings.romfile = c.output_folder ? dir.file("out") : dir.file("menu.gba");
    settings.usevars = settings.lookupname = false;
    EXPECT_EQ(run_action(Action::MakeRom, settings, reporter), c.ok);
    EXPECT_EQ(log_text(), c.log);
    if (!c.emulator) std::rename(dir.file("tolvane.gba.gone").c_str(), dir.file("tolvane.gba").c_str());
    const auto names = fixtures::list_names(dir.path());
    // Only a run that succeeds leaves menu.gba; one that fails leaves neither a ROM nor a
    // temporary file.
    const std::vector<std::string> expected = c.ok ? std::vector<std::string>{"menu.gba", "out", "roms", "tolvane.gba"}
                                                   : std::vector<std::string>{"out", "roms", "tolvane.gba"};
    EXPECT_EQ(names, expected) << "a temporary file was left, or the ROM is missing";
  }
}

TEST_F(MenuPassTest, EveryFileOfARunIsClosedOnEveryPath) {
  const Bytes game = fixtures::make_ines(0, 1, 0, 14);
  fixtures::write_file(roms + "/a.nes", game);
  fixtures::make_zip(roms + "/b.zip", {{"b.nes", game}});
  // A file that is no archive does not end a run: all four actions below still succeed with it in
  // the folder.
  fixtures::write_text(roms + "/c.zip", "not an archive");
  write_list(fixtures::crc_hex_after_header(game) + "|A|1|2\r\n");
  const std::size_t before = fixtures::open_descriptor_count();
  for (Action mode : {Action::ListRoms, Action::ListMenu, Action::CheckBad, Action::MakeRom}) {
    EXPECT_TRUE(run_action(mode, settings, reporter));
    // Compared after each run, so that a file left open is pinned to the action that left it.
    EXPECT_EQ(fixtures::open_descriptor_count(), before);
  }
  // From here on z.nes cannot be opened, so these runs fail after other games have already been
  // opened.
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), (roms + "/z.nes").c_str()), 0);
  for (Action mode : {Action::ListMenu, Action::CheckBad, Action::MakeRom}) {
    EXPECT_FALSE(run_action(mode, settings, reporter));
    EXPECT_EQ(fixtures::open_descriptor_count(), before);
  }
  settings.emulator_image = dir.file("missing.gba");
  EXPECT_FALSE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(fixtures::open_descriptor_count(), before);
}

TEST_F(MenuPassTest, MakeRomSaysHowManyGamesAFullMenuLeftOutAfterItsStartLines) {
  const Bytes game = fixtures::make_ines(0, 0, 0, 1);  // the 16-byte header alone
  // Makes 4097 files, one more than a menu holds, from the last name to the first, so that the
  // order of creation is not the order expected. Starting from 10000 gives every number five
  // digits, so names sort as their numbers do.
  for (int i = 4096; i >= 0; --i) fixtures::write_file(roms + "/g" + std::to_string(10000 + i) + ".nes", game);
  settings.usesplash = true;
  settings.splashfile = dir.file("splash.raw");
  settings.usevars = settings.lookupname = false;
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  std::string log = "Splash file not found!\r\n1 roms left out, a menu holds at most 4096\r\n";
  Bytes rom = emulator_padded();
  // The first 4096 names are kept, g10000 to g14095; the one left out is the last, g14096.
  for (int i = 0; i < 4096; ++i) {
    const std::string title = "g" + std::to_string(10000 + i);
    log += "Adding Rom " + title + "\r\n";
    fixtures::append_entry(rom, title, game);
  }
  EXPECT_EQ(log_text(), log + "Done! " + settings.romfile + " ready to flash.\r\n");
  EXPECT_EQ(fixtures::read_file(settings.romfile), rom);
}

}  // namespace
