// tolvmm.exe end to end under Windows: Windows paths, the log file's bytes, the settings file, names in any language.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/cli_folder.h"
#include "support/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::run_cli;

using WindowsCliTest = CliFolderTest;

// The expected order ignores case: by plain bytes, Mario would come before b.NES. The folder was
// given without a final backslash and is logged just so.
TEST_F(WindowsCliTest, ListLogsEveryLineWithOneCrLf) {
  const auto r = run_cli({"list", "--ini", ini, "--roms", roms, "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = "Listing roms in " + roms +
                          "...........\r\nA.zip\r\nb.NES\r\nc.nes\r\nMario (U).nes\r\nDone!\r\n";
  // The log file holds the log's bytes; a text-mode stream would have made every CR LF a CR CR LF.
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), log);
  // The console is a text-mode stream: the plain line ends that tolvmm prints come out as CR LF.
  EXPECT_EQ(r.out, log);
  EXPECT_EQ(r.err, "");
}

// Follows each setting from its source to the saved file: number is 1 in the file but turned off
// by the command line, usevars keeps the file's 0, padsize comes from --pad, and splashfile, named
// by neither, gets its default.
TEST_F(WindowsCliTest, SaveWritesTheSettingsWithCrLfAndTheBackslashAppended) {
  fixtures::write_text(ini, "number=1\r\nusevars=0\r\nrompath=" + roms + "\r\n");
  auto r = run_cli({"list", "--ini", ini, "--no-number", "--pad", "-q", "--save", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Listing roms in " + roms + "\\...........\r\nA.zip\r\nb.NES\r\nc.nes\r\nMario (U).nes\r\nDone!\r\n");
  const std::string saved = fixtures::read_text(ini);
  const std::string head = "# Tolvane Menu Maker ini\r\n# lines starting with # are comments ignored by program\r\n\r\n";
  EXPECT_EQ(saved.rfind(head, 0), 0u) << saved;
  // The line end in front of each text makes it match a whole line, not the tail of a longer key.
  const std::string lines[] = {"\r\nnumber=0\r\n", "\r\nusevars=0\r\n", "\r\npadsize=1\r\n",
                               "\r\nrompath=" + roms + "\\\r\n", "\r\nsplashfile=splash.raw\r\n"};
  for (const std::string& line : lines)
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  // Counts all line feeds and those with a carriage return before them; equal counts mean that no
  // bare LF was written. The total of 31 is the number of lines in the file, so it changes with
  // every line added to the saved form.
  std::size_t lf = 0, crlf = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved[i] != '\n') continue;
    ++lf;
    if (i > 0 && saved[i - 1] == '\r') ++crlf;
  }
  EXPECT_EQ(lf, 31u);
  EXPECT_EQ(crlf, lf);
  // The counts alone would let CR CR LF pass, since its last two bytes look like a proper line
  // end.
  EXPECT_EQ(saved.find("\r\r"), std::string::npos);

  // Read back, the file gives the same settings: the folder keeps its one backslash.
  r = run_cli({"list", "--ini", ini, "-q", "--save"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fixtures::read_text(ini), saved);
}

// A settings file that is merely missing is an error without --save and is created with it. One
// that exists but cannot be read, here a folder, stays an error even with --save. These errors
// give status 2, where a run that fails gives 1.
TEST_F(WindowsCliTest, ANamedSettingsFileMustBeThereUnlessSaveCreatesIt) {
  const std::string missing = dir.file("missing.ini");
  auto r = run_cli({"list", "--ini", missing, "--roms", roms, "-q"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tolvmm: cannot read settings file " + missing + ": No such file or directory\r\n");
  r = run_cli({"list", "--ini", roms, "--roms", roms, "-q", "--save"});
  EXPECT_EQ(r.status, 2);
  // The reason after the path is left out of the comparison; a failure prints the whole line.
  EXPECT_EQ(r.err.rfind("tolvmm: cannot read settings file " + roms + ": ", 0), 0u) << r.err;
  r = run_cli({"list", "--ini", missing, "--roms", roms, "-q", "--save"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fixtures::file_exists(missing));
}

// A folder that cannot be read fails the run with status 1, while an empty one is no error and
// still gets its totals.
TEST_F(WindowsCliTest, SizeShowsTheSearchPatternWithTheDoubledBackslash) {
  fixtures::write_file(dir.file("emu.gba"), fixtures::make_bytes(65536, 1));
  auto r = run_cli({"size", "--ini", ini, "--emulator", dir.file("emu.gba"), "--roms", dir.file("gone"), "-q", "--log",
                    dir.file("log.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Unable to read files in dir -> " + dir.file("gone") + "\\\\* <- !\r\n");

  fixtures::make_dir(dir.file("empty"));
  r = run_cli({"size", "--ini", ini, "--emulator", dir.file("emu.gba"), "--roms", dir.file("empty"), "--pad", "-q",
               "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  // With no games the total is the emulator image alone: 65536 bytes * 8 / 1048576 = 0.50 Mbit.
  // Padding doubles it to 131072 bytes, which is 1.00 Mbit.
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "No roms found in dir\r\nTotal Romsize = 0.50 Mbit (65536 bytes)\r\n"
                "Total Romsize after padding = 1.00 Mbit (131072 bytes)\r\n");
}

// The same folder goes through list, make and menu, and all three must agree on the order: Latin B
// is the byte 0x42 and sorts before the Cyrillic lead byte 0xD0.
TEST_F(WindowsCliTest, NamesInAnyLanguageOnTheCommandLineAndInTheFolder) {
  const std::string folder = dir.file("\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 \xc3\xa9t\xc3\xa9");  // ゲーム été
  fixtures::make_dir(folder);
  const std::string b = "B\xc3\xa4r.nes";                  // Bär.nes
  const std::string a = "\xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0.nes";  // Альфа.nes
  const Bytes image_b = fixtures::make_ines(0, 1, 0, 21), image_a = fixtures::make_ines(0, 1, 1, 22, 3);
  fixtures::write_file(folder + "\\" + b, image_b);
  fixtures::write_file(folder + "\\" + a, image_a);
  const Bytes emulator = fixtures::make_bytes(4096, 23);
  const std::string emu = dir.file("\xc3\x89mulateur.gba");  // Émulateur.gba
  fixtures::write_file(emu, emulator);
  const std::string out = dir.file("Men\xc3\xbc \xf0\x9f\x8e\xae.gba");  // Menü 🎮.gba

  auto r = run_cli({"list", "--ini", ini, "--roms", folder, "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Listing roms in " + folder + "...........\r\n" + b + "\r\n" + a + "\r\nDone!\r\n");

  r = run_cli({"make", "--ini", ini, "--roms", folder, "--emulator", emu, "--out", out, "--no-use-vars",
               "--no-lookup-names", "--number", "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string title_b = "1. B\xc3\xa4r", title_a = "2. \xd0\x90\xd0\xbb\xd1\x8c\xd1\x84\xd0\xb0";
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Adding Rom " + title_b + "\r\nAdding Rom " + title_a + "\r\nDone! " + out + " ready to flash.\r\n");
  // The expected ROM is built by hand: the emulator, whose 4096 bytes need no padding, then for
  // each game a 48-byte header and the image filled with zeros to a multiple of four. The pairs
  // must stand in menu order.
  Bytes expected = emulator;
  for (const auto& [title, image] : {std::pair{title_b, image_b}, std::pair{title_a, image_a}}) {
    Bytes header(48, 0);
    // The title has to end before the size field at offset 32; these two take 7 and 13 bytes in
    // UTF-8.
    std::memcpy(header.data(), title.data(), title.size());
    const std::uint32_t size = static_cast<std::uint32_t>((image.size() + 3) / 4 * 4);
    // The padded size is stored lowest byte first: 16400 is 0x4010 and becomes 0x10, 0x40, 0, 0.
    for (int i = 0; i < 4; ++i) header[32 + i] = static_cast<unsigned char>(size >> (8 * i));
    expected.insert(expected.end(), header.begin(), header.end());
    expected.insert(expected.end(), image.begin(), image.end());
    expected.resize(expected.size() + (size - image.size()), 0);
  }
  EXPECT_EQ(fixtures::read_file(out), expected);

  // Not quiet, the line after make names the ROM as it was written, on a text-mode console.
  r = run_cli({"make", "--ini", ini, "--roms", folder, "--emulator", emu, "--out", out, "--no-use-vars",
               "--no-lookup-names", "--number"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tolvmm: wrote " + out + ": " + std::to_string(expected.size()) + " bytes, 2 games\r\n");

  // --json gives the names as the folder spells them, in UTF-8, and nothing but the document.
  r = run_cli({"menu", "--ini", ini, "--roms", folder, "--no-use-vars", "--no-lookup-names", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With exceptions turned off, bad output gives a discarded value, so the next check can show the
  // text instead of ending the test in a throw.
  const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out;
  ASSERT_EQ(doc["games"].size(), 2u);
  EXPECT_EQ(doc["games"][0]["file"], b);
  EXPECT_EQ(doc["games"][1]["file"], a);
  EXPECT_FALSE(doc["games"][0].contains("file_bytes"));
}

// Windows treats the two spellings as one file, so building would overwrite the emulator image it
// reads from. The refusal must come before anything is written: the image keeps its bytes, and the
// folder listing shows neither a second ROM nor a temporary file.
TEST_F(WindowsCliTest, MakeRefusesAnOutputThatIsTheEmulatorInAnotherCase) {
  const std::string emu = dir.file("Tolvane.gba");
  const Bytes emulator = fixtures::make_bytes(300, 7);
  fixtures::write_file(emu, emulator);
  // Only the case differs (the command line makes a path absolute, which on Windows would also fold a "..").
  const std::string out = dir.file("TOLVANE.GBA");
  const auto r = run_cli({"make", "--ini", ini, "--roms", roms, "--emulator", emu, "--out", out, "--no-use-vars",
                          "--no-lookup-names", "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fixtures::read_text(dir.file("log.txt")),
            "Error creating " + out + " file, it is the emulator image\r\n");
  EXPECT_EQ(fixtures::read_file(emu), emulator);
  EXPECT_EQ(fixtures::list_names(dir.path()),
            (std::vector<std::string>{"Tolvane.gba", "log.txt", "roms", "tolvmmw.ini"}));
}

// Every case runs twice, with and without -q. Quiet empties standard output, while the log file
// and the line on standard error stay the same.
TEST_F(WindowsCliTest, AFailureTellsItsPathAndReasonOnStandardErrorAlsoWhenQuiet) {
  const std::string nope = dir.file("nope");
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string log;
    std::string head;  // the line up to the reason, whose words are the system's
  } cases[] = {
      {"a missing ROM folder", {"list", "--roms", nope},
       "Listing roms in " + nope + "...........\r\nUnable to read files in dir!\r\n",
       "tolvmm: cannot read folder " + nope + ": "},
      {"a missing output folder",
       {"make", "--roms", roms, "--out", nope + "\\menu.gba", "--no-use-vars", "--no-lookup-names"},
       "Error creating " + nope + "\\menu.gba file\r\n", "tolvmm: cannot create " + nope + "\\menu.gba: "},
  };
  for (const Case& c : cases) {
    for (const bool quiet : {false, true}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--ini", ini, "--log", dir.file("log.txt")});
      if (quiet) args.push_back("-q");
      const auto r = run_cli(args);
      EXPECT_EQ(r.status, 1) << c.label;
      // All four runs share one log file, so an exact match also shows that a run replaces the
      // earlier log instead of adding to it.
      EXPECT_EQ(fixtures::read_text(dir.file("log.txt")), c.log) << c.label;
      EXPECT_EQ(r.out, quiet ? "" : c.log) << c.label;
      EXPECT_EQ(r.err.rfind(c.head, 0), 0u) << c.label << ": " << r.err;
      EXPECT_GT(r.err.size(), c.head.size() + 1) << c.label << ": no reason";
      // The first line feed must be the last character, so the message is a single line.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.label << ": one line";
    }
  }
}

// Five games are split two, two and one, and each part carries its own copy of the emulator. The
// exact listing shows that no plain menu.gba and no temporary file is left beside the parts.
TEST_F(WindowsCliTest, SplitPartsReplaceEarlierOnesBesideTheOutputAndLeaveNoTemporaryFile) {
  const std::string games = dir.file("games");
  const std::string out = dir.file("cart");
  fixtures::make_dir(games);
  fixtures::make_dir(out);
  for (const char* name : {"a.nes", "b.nes", "c.nes", "d.nes", "e.nes"})
    fixtures::write_file(games + "\\" + name, fixtures::make_ines(0, 1, 0, static_cast<std::uint32_t>(name[0])));
  const std::string emu = dir.file("emu.gba");
  fixtures::write_file(emu, fixtures::make_bytes(4096, 5));
  // Leftovers for the first two parts alone, so that one run covers both replacing a part and
  // creating one.
  fixtures::write_text(out + "\\menu-1.gba", "earlier");
  fixtures::write_text(out + "\\menu-2.gba", "earlier");
  // Two games and the emulator fill a part exactly.
  const auto r = run_cli({"make", "--ini", ini, "--roms", games, "--emulator", emu, "--out", out + "\\menu.gba",
                          "--no-use-vars", "--no-lookup-names", "--cart-size", std::to_string(4096 + 2 * 16448),
                          "--split", "-q", "--log", dir.file("log.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::list_names(out), (std::vector<std::string>{"menu-1.gba", "menu-2.gba", "menu-3.gba"}));
  // A game takes 16448 bytes: a 48-byte header and an image of 16400, which is the 16-byte iNES
  // header and one 16 KiB bank. A full part is thus 4096 + 2 * 16448 = 36992 bytes, exactly the
  // cart size, so a part that just fits must be accepted.
  EXPECT_EQ(fixtures::read_file(out + "\\menu-1.gba").size(), 4096u + 2 * 16448);
  EXPECT_EQ(fixtures::read_file(out + "\\menu-3.gba").size(), 4096u + 16448);
  const std::string log = fixtures::read_text(dir.file("log.txt"));
  // The last part is 20544 bytes, about 0.02 MiB, and is therefore shown as 0.0.
  EXPECT_NE(log.find("Part 3 of 3: " + out + "\\menu-3.gba, 1 game, 0.0 MiB\r\nDone! 3 menu ROMs ready to flash.\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
