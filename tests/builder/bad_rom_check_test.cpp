// Check Bad: the four alerts in their order, and the run's opening and closing lines.
#include "builder/bad_rom_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/run_folder.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;
using fixtures::TempDir;

// A run folder with a variables list beside it. Tests collect the lines add_game returns and hand
// them to write_list in one piece; until then a game is in the roms folder but not in the list.
class CheckBadTest : public RunFolderTest {
 protected:
  void SetUp() override {
    RunFolderTest::SetUp();
    settings.varsfile = dir.file("vars.txt");
    settings.lookupname = false;  // the check turns it on
  }

  // Writes the game and returns the list line that names it.
  std::string add_game(const std::string& file, const Bytes& image, const std::string& listed_name) {
    fixtures::write_file(roms + "/" + file, image);
    // The line is keyed by the CRC of what follows the header, so a game is found by its contents
    // and not by its file name. The listed name then stands second in its alerts: Bar.nes listed
    // as "Bar (E) [o1]" logs "Bar.nes | Bar (E) [o1] | ...".
    return fixtures::crc_hex_after_header(image) + "|" + listed_name + "|0|0\r\n";
  }

  // Empty entries still leave a list file in place, so its games are unknown but the run goes on,
  // unlike a run with no list file.
  void write_list(const std::string& entries) {
    fixtures::write_text(settings.varsfile, "a list\r\n- Sprite following Variables\r\n" + entries);
  }
};

TEST_F(CheckBadTest, AKnownCleanGameRaisesNoAlert) {
  write_list(add_game("Clean (U).nes", fixtures::make_ines(4, 2, 1, 1), "Clean (U) [!]"));
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(), "Checking For Bad Roms...........\r\nNo bad roms found\r\nDone!\r\n");
  // SetUp left lookupname false, so true here comes from the run.
  EXPECT_TRUE(after_changes().lookupname);
}

TEST_F(CheckBadTest, OnlyAMapperOutsideTheSixteenTheEmulatorSupportsRaisesTheMapperAlert) {
  // Known games with clean names, so that the mapper is all a game can be told about. Named by mapper, the games
  // are checked in the order of their numbers.
  const auto game_file = [](int mapper) {
    char name[16];
    // Zero padding keeps name order equal to number order: m005.nes sorts before m010.nes, while
    // m10.nes would sort before m5.nes.
    std::snprintf(name, sizeof name, "m%03d.nes", mapper);
    return std::string(name);
  };
  // The mapper number is in the header, which the CRC leaves out, so the seed has to tell the
  // images apart. It keeps counting through both loops.
  std::uint32_t seed = 100;
  std::string list;
  for (const int mapper : {0, 1, 2, 3, 4, 7, 9, 11, 16, 17, 21, 25, 66, 71, 99, 151})
    list += add_game(game_file(mapper), fixtures::make_ines(mapper, 1, 0, seed++), game_file(mapper));
  write_list(list);
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(), "Checking For Bad Roms...........\r\nNo bad roms found\r\nDone!\r\n");

  // The neighbours of the supported ones, and the largest number.
  std::string alerts;
  for (const int mapper : {5, 6, 8, 10, 12, 15, 18, 20, 22, 24, 26, 65, 67, 70, 72, 98, 100, 150, 152, 255}) {
    // The list grows and the supported games stay in the folder, so the second run must again pass
    // over them in silence.
    list += add_game(game_file(mapper), fixtures::make_ines(mapper, 1, 0, seed++), game_file(mapper));
    alerts += game_file(mapper) + " | " + game_file(mapper) + " | Alert - May Use Unsupported Mapper - " +
              std::to_string(mapper) + "!\r\n";
  }
  write_list(list);
  // Without this the second comparison would still see the first run's lines.
  clear_log();
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(), "Checking For Bad Roms...........\r\n" + alerts + "Done!\r\n");
}

// Games come out in name order, not in the order written here: Foo is created first but logged
// after Baz. Within a game the order is unknown, bad dump, over dump, mapper. Last.nes has a clean
// name and a supported mapper, so it gets no line.
TEST_F(CheckBadTest, AlertsInTheirOrderAndOnlyForTheGamesThatEarnThem) {
  std::string list;
  fixtures::write_file(roms + "/Foo (U) [b1].nes", fixtures::make_ines(0, 1, 0, 2));  // not in the list
  list += add_game("Bar.nes", fixtures::make_ines(1, 1, 0, 3), "Bar (E) [o1]");
  list += add_game("Baz.zip.nes", fixtures::make_ines(145, 1, 0, 4), "Baz [b2][o3]");
  list += add_game("Last.nes", fixtures::make_ines(151, 1, 0, 5), "Last");
  // Not an iNES image at all: looked up and tested all the same.
  fixtures::write_text(roms + "/Zz notes.nes", "This is text\r\n");
  write_list(list);
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  // Foo has no listed name, so its file name stands in for it and the [b1] there raises the bad
  // dump alert. The 39 comes from the text itself: byte 6 is 's' (0x73) and byte 7 a space (0x20),
  // so the high halves give 0x20 + 7 = 39.
  EXPECT_EQ(log_text(),
            "Checking For Bad Roms...........\r\n"
            "Bar.nes | Bar (E) [o1] | Alert - Over Dump!\r\n"
            "Baz.zip.nes | Baz [b2][o3] | Alert - Bad Dump!\r\n"
            "Baz.zip.nes | Baz [b2][o3] | Alert - Over Dump!\r\n"
            "Baz.zip.nes | Baz [b2][o3] | Alert - May Use Unsupported Mapper - 145!\r\n"
            "Foo (U) [b1].nes | Alert - Unknown ROM!\r\n"
            "Foo (U) [b1].nes | Foo (U) [b1].nes | Alert - Bad Dump!\r\n"
            "Zz notes.nes | Alert - Unknown ROM!\r\n"
            "Zz notes.nes | Zz notes.nes | Alert - May Use Unsupported Mapper - 39!\r\n"
            "Done!\r\n");
}

// Leaving the game out of the list gives the unknown alert; the two tags in its file name and
// mapper 69 give the other three.
TEST_F(CheckBadTest, AllFourAlertsForOneGame) {
  Bytes image = fixtures::make_ines(69, 1, 0, 6);
  fixtures::write_file(roms + "/x [b1][o1].nes", image);
  write_list("");
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(),
            "Checking For Bad Roms...........\r\n"
            "x [b1][o1].nes | Alert - Unknown ROM!\r\n"
            "x [b1][o1].nes | x [b1][o1].nes | Alert - Bad Dump!\r\n"
            "x [b1][o1].nes | x [b1][o1].nes | Alert - Over Dump!\r\n"
            "x [b1][o1].nes | x [b1][o1].nes | Alert - May Use Unsupported Mapper - 69!\r\n"
            "Done!\r\n");
}

// An empty folder is no failure: the run returns true and logs both the empty folder and the usual
// closing lines.
TEST_F(CheckBadTest, EmptyFolderWithTheList) {
  write_list("");
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(),
            "Checking For Bad Roms...........\r\nNo roms found in dir\r\nNo bad roms found\r\nDone!\r\n");
}

// The run stops before it looks at a game, so a.nes does not even get the unknown alert.
TEST_F(CheckBadTest, MissingListEndsTheRunWithoutDone) {
  fixtures::write_file(roms + "/a.nes", fixtures::make_ines(0, 1, 0, 7));
  EXPECT_FALSE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(),
            "Checking For Bad Roms...........\r\n"
            "Variables file not found, variables won't be added / names looked up...\r\n"
            "Unable to check for bad roms\r\n");
  // Here lookupname ends as false as it began, where a completed check leaves it true.
  EXPECT_FALSE(after_changes().lookupname);
  EXPECT_FALSE(after_changes().usevars);
}

TEST_F(CheckBadTest, ShortImagesReadNoBytesTheyLack) {
  // Seven bytes: byte 6 is 0x40 and byte 7 is missing, so the mapper is 4 (supported).
  fixtures::write_file(roms + "/short.nes", {'N', 'E', 'S', 0x1A, 1, 0, 0x40});
  // Both mapper bytes are missing here, and the log expects no mapper alert. With no tags in
  // either file name, being unknown is all that is reported.
  fixtures::write_file(roms + "/tiny.nes", {'N'});
  write_list("");
  EXPECT_TRUE(run_action(Action::CheckBad, settings, reporter));
  EXPECT_EQ(log_text(),
            "Checking For Bad Roms...........\r\n"
            "short.nes | Alert - Unknown ROM!\r\n"
            "tiny.nes | Alert - Unknown ROM!\r\n"
            "Done!\r\n");
}

}  // namespace
