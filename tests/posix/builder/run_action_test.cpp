// Whole runs of each action through a recording reporter: the log text and the typed events, side by side.
#include "builder/run_action.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "support/fixtures.h"
#include "support/recording_reporter.h"
#include "support/run_folder.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using Events = std::vector<std::string>;

// Three names: a game the list knows (and calls a bad dump), a zipped game it does not know with a mapper the
// emulator lacks, and a file that is no iNES image.
class RunReportTest : public RunFolderTest {
 protected:
  // Sets up inputs that take different branches in each action, so one folder serves the listing,
  // menu, ROM, check and size tests. The base set-up comes first because the paths and settings
  // used below depend on it.
  void SetUp() override {
    RunFolderTest::SetUp();
    name_files_in_dir();
    settings.number = true;
    // 1001 is deliberately not a multiple of four: the image takes 1004 bytes in the ROM, and the
    // offsets and sizes expected by the Make Rom and Check Size tests include those three bytes of
    // padding.
    fixtures::write_file(settings.emulator_image, fixtures::make_bytes(1001, 9));
    fixtures::write_file(roms + "/Alpha (U).nes", alpha);
    fixtures::make_zip(roms + "/Bravo.zip", {{"Bravo.nes", bravo}});
    // A hundred zero bytes carry no iNES signature. The menu and Make Rom skip this file, yet
    // Check Bad still computes its CRC and Check Size still counts its bytes.
    fixtures::write_file(roms + "/Notes.nes", Bytes(100, 0));
    // The entry is found by CRC, not by file name, so the game is shown as "Alpha Deluxe [b1]"
    // although its file is "Alpha (U).nes". The "[b1]" tag is what Check Bad reports as a bad
    // dump, and it is dropped from the cleaned menu title.
    fixtures::write_text(settings.varsfile, "- Sprite following Variables\r\n" + alpha_crc + "|Alpha Deluxe [b1]|3|4\r\n");
  }

  // The title and the database part vary by action: the menu and Make Rom number the title and
  // look up the variables, while Check Bad leaves the title empty and reports no variables. The
  // name found in the list is there in both cases.
  std::string alpha_line(const std::string& title, bool vars_looked_up) const {
    return "game_prepared Alpha (U).nes | shown Alpha Deluxe [b1] | title " + title + " | size 24592 | crc " +
           alpha_crc + " | mapper 0" + (vars_looked_up ? " | in database | vars 3,4" : "") +
           " | name Alpha Deluxe [b1]";
  }
  // Bravo has no entry in the list, so there is no database or name part, and the name shown stays
  // that of the archive, not of the member inside it.
  std::string bravo_line(const std::string& title) const {
    return "game_prepared Bravo.zip | shown Bravo.zip | title " + title + " | size 16400 | crc " + bravo_crc +
           " | mapper 5";
  }
  // The tests hand over the folder without a trailing slash; the run adds one and reports that as
  // a change of setting. A path that already ends in a slash gives no such event.
  std::string rompath_change() const { return "setting rompath " + roms + "/"; }

  const Bytes alpha = fixtures::make_ines(0, 1, 1, 1);  // 24592 bytes
  const Bytes bravo = fixtures::make_ines(5, 1, 0, 2);  // 16400 bytes
  // Members are initialised in the order they are declared, so both images must stay above the
  // CRCs computed from them. The CRC leaves out the iNES header, as the keys of the list do.
  const std::string alpha_crc = fixtures::crc_hex_after_header(alpha);
  const std::string bravo_crc = fixtures::crc_hex_after_header(bravo);
};

// Listing takes names as they are: the file that is no iNES image is listed like the others, and
// there are no prepared or skipped events. The last figure of each progress event is the count of
// ROM bytes written, 0 for an action that writes none.
TEST_F(RunReportTest, ListRoms) {
  EXPECT_TRUE(run_action(Action::ListRoms, settings, reporter));
  EXPECT_EQ(log_text(), "Listing roms in " + roms + "...........\r\nAlpha (U).nes\r\nBravo.zip\r\nNotes.nes\r\nDone!\r\n");
  EXPECT_EQ(reporter.events, (Events{rompath_change(), "run_started 3", "game_found Alpha (U).nes", "progress 1/3 0",
                                     "game_found Bravo.zip", "progress 2/3 0", "game_found Notes.nes", "progress 3/3 0",
                                     "run_ended ok"}));
}

// Notes.nes is skipped without a word in the log, so only the events tell of it. It still counts
// towards progress (3/3) but takes no menu number.
TEST_F(RunReportTest, ListMenu) {
  EXPECT_TRUE(run_action(Action::ListMenu, settings, reporter));
  EXPECT_EQ(log_text(), "Testing Menu Output...........\r\n1. Alpha Deluxe\r\n2. Bravo\r\nDone!\r\n");
  EXPECT_EQ(reporter.events,
            (Events{rompath_change(), "run_started 3", "game_found Alpha (U).nes", alpha_line("1. Alpha Deluxe", true),
                    "progress 1/3 0", "game_found Bravo.zip", bravo_line("2. Bravo"), "progress 2/3 0",
                    "game_found Notes.nes", "game_skipped Notes.nes not_ines", "progress 3/3 0", "run_ended ok"}));
}

// A missing splash image is only a warning: the run switches the splash off for itself, goes on
// and succeeds.
TEST_F(RunReportTest, MakeRomWithoutItsSplash) {
  settings.usesplash = true;
  EXPECT_TRUE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(), "Splash file not found!\r\n"
                        "Adding Rom 1. Alpha Deluxe - Variables |3|4\r\n"
                        "Adding Rom 2. Bravo - ROM UNKNOWN TO DATABASE\r\n"
                        "Done! " + settings.romfile + " ready to flash.\r\n");
  // Make Rom scans its folder before it opens its output. 1004 bytes of emulator image, then each entry's 48-byte
  // header and image.
  EXPECT_EQ(reporter.events,
            (Events{rompath_change(),
                    "problem warning cannot open splash image " + settings.splashfile + ": No such file or directory",
                    "setting usesplash off", "run_started 3", "game_found Alpha (U).nes",
                    alpha_line("1. Alpha Deluxe", true), "progress 1/3 25644", "game_found Bravo.zip",
                    bravo_line("2. Bravo"), "progress 2/3 42092", "game_found Notes.nes",
                    "game_skipped Notes.nes not_ines", "progress 3/3 42092",
                    "rom_written " + settings.romfile + " 42092", "run_ended ok"}));
  // The file must be as long as the last progress figure: 1004 + 48 + 24592 = 25644 after Alpha,
  // then 25644 + 48 + 16400 = 42092 after Bravo. The skipped file adds nothing.
  EXPECT_EQ(fixtures::read_file(settings.romfile).size(), 42092u);
  // A run changes its own copy of the settings. The caller learns of changes through the "setting"
  // events, and after_changes() gives the values that result from them.
  EXPECT_TRUE(settings.usesplash) << "the caller's record was changed";
  EXPECT_FALSE(after_changes().usesplash);
}

TEST_F(RunReportTest, CheckBad) {
  settings.lookupname = false;  // the check turns it on for itself
  // Alerts are findings, not failures, so the run still returns true. One game can raise two of
  // them, as Bravo does for being unknown and for its mapper.
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(), "Checking For Bad Roms...........\r\n"
                        "Alpha (U).nes | Alpha Deluxe [b1] | Alert - Bad Dump!\r\n"
                        "Bravo.zip | Alert - Unknown ROM!\r\n"
                        "Bravo.zip | Bravo.zip | Alert - May Use Unsupported Mapper - 5!\r\n"
                        "Notes.nes | Alert - Unknown ROM!\r\n"
                        "Done!\r\n");
  // Unlike the menu, Check Bad does not skip a file without an iNES header: it is prepared at its
  // full 100 bytes, and its CRC is looked up in the list and not found.
  const std::string notes_crc = fixtures::crc_hex_after_header(Bytes(100, 0));
  EXPECT_EQ(reporter.events,
            (Events{"setting lookupname on", rompath_change(), "run_started 3", "game_found Alpha (U).nes",
                    alpha_line("", false), "alert Alpha (U).nes bad_dump", "progress 1/3 0", "game_found Bravo.zip",
                    bravo_line(""), "alert Bravo.zip unknown_rom", "alert Bravo.zip unsupported_mapper",
                    "progress 2/3 0", "game_found Notes.nes",
                    "game_prepared Notes.nes | shown Notes.nes | title  | size 100 | crc " + notes_crc + " | mapper 0",
                    "alert Notes.nes unknown_rom", "progress 3/3 0", "run_ended ok"}));
  EXPECT_TRUE(after_changes().lookupname);
}

TEST_F(RunReportTest, CheckBadWithoutTheListTurnsTheDatabaseSwitchesOffAndFails) {
  std::remove(settings.varsfile.c_str());
  settings.lookupname = false;
  // Check Bad has nothing to compare with when the list is missing, so what is a warning for the
  // menu is a failure here, and the run ends before any game is taken up.
  EXPECT_FALSE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(), "Checking For Bad Roms...........\r\n"
                        "Variables file not found, variables won't be added / names looked up...\r\n"
                        "Unable to check for bad roms\r\n");
  EXPECT_EQ(reporter.events,
            (Events{"setting lookupname on", rompath_change(), "run_started 3", "setting usevars off",
                    "setting lookupname off",
                    "problem failure cannot open list " + settings.varsfile + ": No such file or directory",
                    "run_ended failed"}));
  // lookupname is reported twice, on at the start and off once the list fails to open; the later
  // event must win.
  EXPECT_FALSE(after_changes().usevars);
  EXPECT_FALSE(after_changes().lookupname);
}

TEST_F(RunReportTest, ListMenuWithoutTheListGoesOnWithoutTheDatabase) {
  std::remove(settings.varsfile.c_str());
  // With cleaning off, the "(U)" tag stays in the title. Only the extension is removed, giving "1.
  // Alpha (U)".
  settings.cleanlist = false;
  EXPECT_TRUE(run_action(Action::ListMenu, settings, reporter));
  EXPECT_EQ(log_text(), "Testing Menu Output...........\r\n"
                        "Variables file not found, variables won't be added / names looked up...\r\n"
                        "1. Alpha (U)\r\n2. Bravo\r\nDone!\r\n");
  // An assertion that stops the test, because the lines below index into the events. The fifteen
  // are six up to the first game found, two more for Alpha, three each for Bravo and Notes, and
  // the end of the run.
  ASSERT_EQ(reporter.events.size(), 15u);
  EXPECT_EQ(Events(reporter.events.begin(), reporter.events.begin() + 6),
            (Events{rompath_change(), "run_started 3", "setting usevars off", "setting lookupname off",
                    "problem warning cannot open list " + settings.varsfile + ": No such file or directory",
                    "game_found Alpha (U).nes"}));
  // Without the list, both the name shown and the title fall back to the file name, and the
  // database and name parts are gone.
  EXPECT_EQ(reporter.events[6], "game_prepared Alpha (U).nes | shown Alpha (U).nes | title 1. Alpha (U) | size 24592 | "
                                "crc " + alpha_crc + " | mapper 0");
}

TEST_F(RunReportTest, AFolderThatCannotBeListedEndsTheRunBeforeItStarts) {
  // The slash is already there, so no rompath change precedes the problem. The message names the
  // folder without it.
  settings.rompath = dir.file("no such folder") + "/";
  EXPECT_FALSE(run_action(Action::MakeRom, settings, reporter));
  EXPECT_EQ(log_text(), "Unable to read files in dir!\r\n");
  EXPECT_EQ(reporter.events,
            (Events{"problem failure cannot read folder " + dir.file("no such folder") + ": No such file or directory",
                    "run_ended failed"}));
  EXPECT_FALSE(fixtures::file_exists(settings.romfile));
}

// Check Size counts what it can measure; a name that is no archive is found, skipped and not counted. Its walk
// reports progress after each game, as every action's does.
TEST_F(RunReportTest, CheckSize) {
  settings.padsize = true;
  fixtures::write_text(roms + "/Zulu.zip", "not an archive");
  EXPECT_TRUE(run_action(Action::CheckSize, settings, reporter));
  // The total is what a menu ROM would take: 1004 for the emulator, three 48-byte headers, and
  // 24592 + 16400 + 100 bytes of games, 42240 in all. Padding goes up to the next power of two,
  // 65536. A Mbit is 1048576 bits, so 42240 * 8 bits give 0.32.
  EXPECT_EQ(log_text(), "Total Romsize = 0.32 Mbit (42240 bytes)\r\n"
                        "Total Romsize after padding = 0.50 Mbit (65536 bytes)\r\n");
  EXPECT_EQ(reporter.events,
            (Events{rompath_change(), "run_started 4", "game_found Alpha (U).nes", "progress 1/4 0",
                    "game_found Bravo.zip", "progress 2/4 0", "game_found Notes.nes", "progress 3/4 0",
                    "game_found Zulu.zip", "game_skipped Zulu.zip archive_unlisted", "progress 4/4 0",
                    "size games 3 | total 42240 | padded 65536", "run_ended ok"}));
}

// The list is opened as soon as the start step is done, its index built beside the scan, yet whether it opened is
// told where a run tells it: after the scan's lines, and not at all by a run that ends before (a folder that cannot
// be listed, a missing emulator image), whatever is at the list's name.
TEST_F(RunFolderTest, AListThatCannotBeOpenedIsToldWhereTheRunOpensIt) {
  // Built on the plain folder fixture, not on RunReportTest, so the ROM folder is empty and a run
  // that lists it starts with 0 games.
  name_files_in_dir();
  struct Case {
    const char* what;
    Action action;
    bool folder_listed;
    bool emulator;
    bool list_is_folder;
    std::string log;  // the menu ROM's path stands for OUT
    Events events;    // PROBLEM stands for the list's problem, ROMPATH for the folder's change
  };
  const std::string not_found = "Variables file not found, variables won't be added / names looked up...\r\n";
  // The three empty-folder cases get as far as opening the list: the menu and Make Rom warn and
  // succeed, Check Bad fails. The other three end earlier, so neither their log nor their events
  // mention the list, even where a folder stands at its name.
  const Case cases[] = {
      {"menu, empty folder", Action::ListMenu, true, true, false,
       "Testing Menu Output...........\r\nNo roms found in dir\r\n" + not_found + "Done!\r\n",
       {"ROMPATH", "run_started 0", "setting usevars off", "setting lookupname off", "problem warning PROBLEM",
        "run_ended ok"}},
      {"check, empty folder, a folder at the list's name", Action::CheckBad, true, true, true,
       "Checking For Bad Roms...........\r\nNo roms found in dir\r\n" + not_found + "Unable to check for bad roms\r\n",
       {"ROMPATH", "run_started 0", "setting usevars off", "setting lookupname off", "problem failure PROBLEM",
        "run_ended failed"}},
      {"make, empty folder", Action::MakeRom, true, true, false,
       "No roms found in dir\r\n" + not_found + "Done! OUT ready to flash.\r\n",
       {"ROMPATH", "run_started 0", "setting usevars off", "setting lookupname off", "problem warning PROBLEM",
        "rom_written", "run_ended ok"}},
      {"menu, a folder that cannot be listed", Action::ListMenu, false, true, false,
       "Testing Menu Output...........\r\nUnable to read files in dir!\r\n", {"ROMPATH", "FOLDER", "run_ended failed"}},
      {"check, a folder that cannot be listed", Action::CheckBad, false, true, true,
       "Checking For Bad Roms...........\r\nUnable to read files in dir!\r\n",
       {"ROMPATH", "FOLDER", "run_ended failed"}},
      {"make, no emulator image", Action::MakeRom, true, false, false, "Tolvane file EMULATOR not found!\r\n",
       {"ROMPATH", "problem failure cannot open emulator image EMULATOR: No such file or directory", "run_ended failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_log();
    // The case before may have left a folder at the list's name. The results are ignored, since
    // finding nothing there is just as good.
    std::remove(settings.varsfile.c_str());
    ::rmdir(settings.varsfile.c_str());
    if (c.list_is_folder) fixtures::make_dir(settings.varsfile);
    std::remove(settings.emulator_image.c_str());
    if (c.emulator) fixtures::write_file(settings.emulator_image, fixtures::make_bytes(1001, 9));
    // No trailing slash in either path, so the rompath change is expected even when the folder
    // cannot be listed.
    settings.rompath = c.folder_listed ? roms : dir.file("no such folder");
    // The expected return value is read off the case's last event, so the two cannot disagree
    // within the table.
    EXPECT_EQ(run_action(c.action, settings, reporter), c.events.back() == "run_ended ok");
    // Replaces the first occurrence of each mark, in table order and with case respected, so
    // "problem failure PROBLEM" changes only its last word. A text may therefore use a mark only
    // once.
    const auto spelled = [&](std::string text) {
      const std::pair<std::string, std::string> names[] = {
          {"OUT", settings.romfile},
          {"EMULATOR", settings.emulator_image},
          {"PROBLEM", "cannot open list " + settings.varsfile + (c.list_is_folder ? ": not a regular file"
                                                                                  : ": No such file or directory")},
          {"ROMPATH", "setting rompath " + settings.rompath + "/"},
          {"FOLDER", "problem failure cannot read folder " + settings.rompath + ": No such file or directory"}};
      for (const auto& [mark, name] : names)
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), name);
      return text;
    };
    EXPECT_EQ(log_text(), spelled(c.log));
    Events events;
    for (const std::string& e : c.events) events.push_back(spelled(e));
    // The real event carries the path and size while the table holds the bare word, so it is taken
    // out of both lists before the rest is compared in order.
    std::erase_if(reporter.events, [](const std::string& e) { return e.starts_with("rom_written"); });
    std::erase(events, "rom_written");
    EXPECT_EQ(reporter.events, events);
  }
}

}  // namespace
