// Make Rom with a split: the rule that deals games into parts, checked on a table of sets, each part compared byte for
// byte with the ROM Make Rom writes for a folder of only that part's games; the names, the earlier parts, the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "builder/games_file.h"
#include "builder/menu_split.h"
#include "builder/run_action.h"
#include "settings/program_dir.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

using fixtures::Bytes;

// Every game is an iNES image of prg 16 KiB banks: 16 + 16384 * prg bytes, an entry of 48 more.
constexpr std::uint64_t kEntryOfOne = 16448;

// One row of the table: the sizes that go into a set and the deal expected from them. Before
// padding, a ROM takes the emulator, the splash, 16448 bytes for each one-bank game and 65600 for
// each four-bank one, so a row can be checked by hand. The letters in parts and skipped together
// must give back those in games, and each part keeps their order.
struct SplitCase {
  const char* what;
  std::size_t emulator;  // bytes
  std::size_t splash;    // bytes; 0: no splash
  bool padsize;
  std::uint64_t cart;
  const char* romfile;  // its name in the output folder
  std::string games;    // one letter a game, in menu order; upper case: 4 banks, else 1
  std::vector<std::string> parts;  // the letters of each part; one part: romfile itself is written
  std::string skipped;             // the letters of the games no part takes
};

// Parts fill in menu order, and a new one begins when the next game would pass cart. Two games on
// a 4096 byte emulator make 4096 + 2 * 16448 = 36992 bytes, so that cart takes pairs and 36991
// takes single games. With padding, a ROM of 65536 bytes grows to 131072, so three games no longer
// fit, while two make 49088 and pad to 65536. In the 40000 byte row B alone would need 69696
// bytes; it is passed over without closing the part, so a and c still share one.
const SplitCase kCases[] = {
    {"fits in one ROM", 4096, 0, false, kCartridgeBytes, "menu.gba", "abc", {"abc"}, ""},
    {"part boundary exactly at the cartridge size", 4096, 0, false, 4096 + 2 * kEntryOfOne, "menu.gba", "abcde",
     {"ab", "cd", "e"}, ""},
    {"one byte over the cartridge size", 4096, 0, false, 4096 + 2 * kEntryOfOne - 1, "menu.gba", "abcde",
     {"a", "b", "c", "d", "e"}, ""},
    {"padding off: three entries fill 64 KiB", 65536 - 3 * kEntryOfOne, 0, false, 65536, "menu.gba", "abcde",
     {"abc", "de"}, ""},
    {"padding on: a ROM of 64 KiB pads to 128 KiB", 65536 - 3 * kEntryOfOne, 0, true, 65536, "menu.gba", "abcde",
     {"ab", "cd", "e"}, ""},
    {"the splash in every part", 4096, 65536 - 3 * kEntryOfOne - 4096, false, 65536, "menu.gba", "abcde",
     {"abc", "de"}, ""},
    {"a game too large for any part", 4096, 0, false, 40000, "menu.gba", "aBcd", {"ac", "d"}, "B"},
    {"a name without an extension", 4096, 0, false, 4096 + 2 * kEntryOfOne, "menu", "abc", {"ab", "c"}, ""},
    {"a name with two dots", 4096, 0, false, 4096 + 2 * kEntryOfOne, "my.menu.gba", "abc", {"ab", "c"}, ""},
};

// The letter keeps its case, so 'B' gives "Game B.nes". Letters must not repeat within a row, or
// one game file would overwrite another.
std::string game_name(char letter) { return std::string("Game ") + letter + ".nes"; }

class MenuSplitTest : public ::testing::Test {
 protected:
  void SetUp() override { set_program_dir(dir.path() + "/"); }

  // A folder of its own for each set: roms/ with the games (and a file that is no iNES image, which takes no room and
  // no number), the emulator, the splash and a list that names one game; out/ for the ROMs.
  std::string make_set(const std::string& name, const SplitCase& c) {
    const std::string base = dir.file(name);
    fixtures::make_dir(base);
    fixtures::make_dir(base + "/roms");
    fixtures::make_dir(base + "/out");
    fixtures::write_file(base + "/emu.gba", fixtures::make_bytes(c.emulator, 7));
    // Without a splash no file is written, although settings_for still names one; usesplash is
    // what keeps it out of the ROM.
    if (c.splash > 0) fixtures::write_file(base + "/splash.raw", fixtures::make_bytes(c.splash, 8));
    std::string list = "- Sprite following Variables\r\n";
    for (const char letter : c.games) {
      // Lower case makes an image of 16 + 16384 = 16400 bytes, upper case 16 + 4 * 16384 = 65552.
      // Both are multiples of four, so no filler enters the sums behind the cart sizes.
      const int banks = letter >= 'A' && letter <= 'Z' ? 4 : 1;
      const Bytes image = fixtures::make_ines(letter % 3, banks, 0, static_cast<std::uint32_t>(letter));
      fixtures::write_file(base + "/roms/" + game_name(letter), image);
      // The list knows a game by the checksum of its image after the header. Only a gets a line,
      // so a set holds one game with a title and variables of its own and others that are unknown
      // to the list.
      if (letter == 'a') list += fixtures::crc_hex_after_header(image) + "|Zeta Quest (PD)|3|4\r\n";
    }
    // In name order this falls between b and c, so if it were counted, the numbers and the part
    // boundaries after b would shift.
    fixtures::write_text(base + "/roms/Game b2.nes", "not a game");
    fixtures::write_text(base + "/vars.txt", list);
    return base;
  }

  // The output goes to out/, apart from the inputs, so that a listing of that folder shows what a
  // run wrote and nothing else. The game folder ends in a slash because file names are appended to
  // it directly.
  Settings settings_for(const std::string& base, const SplitCase& c) const {
    Settings s;
    s.rompath = base + "/roms/";
    s.emulator_image = base + "/emu.gba";
    s.splashfile = base + "/splash.raw";
    s.varsfile = base + "/vars.txt";
    s.romfile = base + "/out/" + c.romfile;
    s.usesplash = c.splash > 0;
    s.padsize = c.padsize;
    s.number = s.showsmall = true;
    return s;
  }

  // What Make Rom writes, without a split, for a folder of only these games.
  Bytes reference_rom(const std::string& name, const SplitCase& c, const std::string& letters) {
    // The name must begin with the number of the set and a dash: "0-part1" leads back to the
    // folder "set-0". It must also be new for each call, since games left in its roms folder by an
    // earlier call would join the reference ROM.
    const std::string base = dir.file(name);
    fixtures::make_dir(base);
    fixtures::make_dir(base + "/roms");
    const std::string source = dir.file(std::string("set-") + name.substr(0, name.find('-')));
    for (const char letter : letters)
      fixtures::write_file(base + "/roms/" + game_name(letter),
                           fixtures::read_file(source + "/roms/" + game_name(letter)));
    // The emulator, splash and list stay those of the set; only the game folder and the output
    // differ. Any difference between the two ROMs therefore comes from the split.
    Settings s = settings_for(source, c);
    s.rompath = base + "/roms/";
    s.romfile = base + "/menu.gba";
    fixtures::RecordingReporter r;
    // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(run_action(Action::MakeRom, s, r, RunOptions{{}, 1, CartOptions{c.cart, false}})) << r.log;
    return fixtures::read_file(s.romfile);
  }

  // GoogleTest builds a new fixture object for each test, so several tests can call their folder
  // "set" without meeting.
  fixtures::TempDir dir;
};

// Runs each row with the split on, then builds the reference for each expected part with the split
// off and compares the bytes. As a reference numbers its games from 1, this also holds the split
// to starting the numbers again in each part.
TEST_F(MenuSplitTest, EachPartIsTheRomOfAFolderOfOnlyItsGames) {
  int number = 0;
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string id = std::to_string(number++);
    const std::string base = make_set("set-" + id, c);
    const Settings settings = settings_for(base, c);
    fixtures::RecordingReporter reporter;
    ASSERT_TRUE(run_action(Action::MakeRom, settings, reporter, RunOptions{{}, 1, CartOptions{c.cart, true}}))
        << reporter.log;

    std::vector<std::string> expected_files;
    std::vector<std::string> part_events;
    // A set that fits is written to romfile itself. The loop below is then skipped by its own
    // condition, and part_events stays empty, so no part event may have been reported either.
    if (c.parts.size() == 1) {
      expected_files.push_back(c.romfile);
      EXPECT_EQ(fixtures::read_file(settings.romfile), reference_rom(id + "-whole", c, c.parts[0]));
    }
    for (std::size_t k = 0; c.parts.size() > 1 && k < c.parts.size(); ++k) {
      // Part numbers start at 1 while k starts at 0.
      const std::string path = part_path(settings.romfile, k + 1);
      expected_files.push_back(path.substr(path.rfind('/') + 1));
      const Bytes part = fixtures::read_file(path);
      EXPECT_LE(part.size(), c.cart);
      EXPECT_EQ(part, reference_rom(id + "-part" + std::to_string(k + 1), c, c.parts[k])) << "part " << k + 1;
      // The event counts games and bytes: in the second row the first part gives "part 1/3", its
      // path, then "2 games 36992", and the last one "1 games 20544". The word stays "games" for a
      // single game, unlike in the log.
      part_events.push_back("part " + std::to_string(k + 1) + "/" + std::to_string(c.parts.size()) + " " + path +
                            " " + std::to_string(c.parts[k].size()) + " games " + std::to_string(part.size()));
    }
    // The listing is compared in text order, which is not number order from ten parts on:
    // "menu-10.gba" sorts before "menu-2.gba". Equality also rules out temporary files and, after
    // a split, a whole ROM next to the parts.
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(fixtures::list_names(base + "/out"), expected_files);

    // The comparison keeps the order of the events, so parts must be reported from first to last,
    // each once.
    std::vector<std::string> parts_seen;
    for (const std::string& e : reporter.events)
      if (e.rfind("part ", 0) == 0) parts_seen.push_back(e);
    EXPECT_EQ(parts_seen, part_events);
    for (const char letter : c.skipped) {
      // The message gives the file name of the game and not a menu title. For the 40000 byte row
      // the size reads "40000 bytes", as it is no whole number of MiB.
      const std::string line =
          game_name(letter) + " is too large for a cartridge of " + cart_size_text(c.cart) + ", skipping\r\n";
      EXPECT_NE(reporter.log.find(line), std::string::npos) << reporter.log;
      const std::string skipped = "game_skipped " + game_name(letter) + " too_large";
      EXPECT_NE(std::find(reporter.events.begin(), reporter.events.end(), skipped), reporter.events.end());
    }
    if (c.parts.size() > 1) {
      // The text "1 game" is fixed here because no row skips more than one; a row with two skipped
      // games would need the count worked out.
      const std::string last = c.skipped.empty()
                                   ? "Done! " + std::to_string(c.parts.size()) + " menu ROMs ready to flash.\r\n"
                                   : "Done! " + std::to_string(c.parts.size()) + " menu ROMs ready to flash, 1 game " +
                                         "too large for a cartridge of " + cart_size_text(c.cart) + " left out.\r\n";
      EXPECT_TRUE(reporter.log.ends_with(last)) << reporter.log;
    }
  }
}

// The plain run passes no cartridge options at all, so this holds the split to being invisible, in
// log and events as well as in bytes, as long as one ROM is enough.
TEST_F(MenuSplitTest, ASetThatFitsLogsAndWritesExactlyWhatARunWithoutSplitDoes) {
  const SplitCase& c = kCases[0];
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  fixtures::RecordingReporter plain, split;
  ASSERT_TRUE(run_action(Action::MakeRom, settings, plain, RunOptions{{}, 1}));
  // Read before the second run, which writes to the same path.
  const Bytes rom = fixtures::read_file(settings.romfile);
  ASSERT_TRUE(run_action(Action::MakeRom, settings, split, RunOptions{{}, 1, CartOptions{kCartridgeBytes, true}}));
  EXPECT_EQ(split.log, plain.log);
  EXPECT_EQ(split.events, plain.events);
  EXPECT_EQ(fixtures::read_file(settings.romfile), rom);
}

// The list title "Zeta Quest" would sort after "Game b", yet that game comes first: the order is
// that of the file names. Each part is 36992 bytes or less, which rounds to 0.0 MiB.
TEST_F(MenuSplitTest, ThePartLinesAndTheLastLine) {
  const SplitCase& c = kCases[1];
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  fixtures::RecordingReporter reporter;
  ASSERT_TRUE(run_action(Action::MakeRom, settings, reporter, RunOptions{{}, 1, CartOptions{c.cart, true}}));
  // The games' own lines as always, numbered from 1 in each part, then the parts once all are in place.
  EXPECT_EQ(reporter.log,
            "Adding Rom * 1. Zeta Quest - Variables |3|4\r\n"
            "Adding Rom * 2. Game b - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 1. Game c - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 2. Game d - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 1. Game e - ROM UNKNOWN TO DATABASE\r\n"
            "Part 1 of 3: " + base + "/out/menu-1.gba, 2 games, 0.0 MiB\r\n"
            "Part 2 of 3: " + base + "/out/menu-2.gba, 2 games, 0.0 MiB\r\n"
            "Part 3 of 3: " + base + "/out/menu-3.gba, 1 game, 0.0 MiB\r\n"
            "Done! 3 menu ROMs ready to flash.\r\n");
  // The whole ROM file is never touched by a split.
  EXPECT_FALSE(fixtures::file_exists(settings.romfile));
}

// With a games file the parts are dealt in its order, with its titles: part k is the ROM Make Rom writes, without a
// split, from a games file of only part k's lines.
TEST_F(MenuSplitTest, WithAGamesFileThePartsFollowItsOrderAndTitles) {
  const SplitCase& c = kCases[1];  // two one-bank games fill a part exactly
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  // Only a and b carry a title. The one for a replaces the title from the list but keeps its
  // variables, and the one for b does not make that game known to the list, as the log below
  // shows.
  const std::vector<ListedGame> listed = {
      {game_name('e'), "", 1}, {game_name('c'), "", 2}, {game_name('a'), "My Favourite Of All", 3},
      {game_name('d'), "", 4}, {game_name('b'), "Bee", 5}};
  RunOptions split{{}, 1, CartOptions{c.cart, true}};
  // The options hold a pointer, so the vector must outlive the run.
  split.games = &listed;
  // No file of this name is written: the games come from the vector, and the path shows up in the
  // first log line.
  split.games_path = base + "/mine.txt";
  fixtures::RecordingReporter reporter;
  ASSERT_TRUE(run_action(Action::MakeRom, settings, reporter, split)) << reporter.log;
  EXPECT_EQ(reporter.log,
            "Games from the games file " + base + "/mine.txt\r\n"
            "Adding Rom * 1. Game e - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 2. Game c - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 1. My Favourite Of All - Variables |3|4\r\n"
            "Adding Rom * 2. Game d - ROM UNKNOWN TO DATABASE\r\n"
            "Adding Rom * 1. Bee - ROM UNKNOWN TO DATABASE\r\n"
            "Part 1 of 3: " + base + "/out/menu-1.gba, 2 games, 0.0 MiB\r\n"
            "Part 2 of 3: " + base + "/out/menu-2.gba, 2 games, 0.0 MiB\r\n"
            "Part 3 of 3: " + base + "/out/menu-3.gba, 1 game, 0.0 MiB\r\n"
            "Done! 3 menu ROMs ready to flash.\r\n");

  // The entries are copied with their third value, so part 2 still carries 3 and 4, although its
  // games are numbered 1 and 2.
  const std::vector<std::vector<ListedGame>> parts = {
      {listed[0], listed[1]}, {listed[2], listed[3]}, {listed[4]}};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    SCOPED_TRACE(k + 1);
    Settings whole = settings;
    // Outside out/, so the parts of the split stay as they are for the comparison; each round
    // overwrites this one file.
    whole.romfile = base + "/part-alone.gba";
    RunOptions alone{{}, 1, CartOptions{c.cart, false}};
    alone.games = &parts[k];
    alone.games_path = base + "/part.txt";
    fixtures::RecordingReporter r;
    ASSERT_TRUE(run_action(Action::MakeRom, whole, r, alone)) << r.log;
    EXPECT_EQ(fixtures::read_file(part_path(settings.romfile, k + 1)), fixtures::read_file(whole.romfile));
  }
}

// Starts with old files at 1, 4, 5 and 7 and makes three parts. Part 1 is replaced, and the search
// for leftovers goes on from 4 until the first number without a file.
TEST_F(MenuSplitTest, PartsOfAnEarlierLongerSplitAreNamedAndLeftAlone) {
  const SplitCase& c = kCases[1];
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  const Bytes old = fixtures::make_bytes(100, 9);
  for (int k : {1, 4, 5, 7}) fixtures::write_file(part_path(settings.romfile, k), old);
  fixtures::RecordingReporter reporter;
  ASSERT_TRUE(run_action(Action::MakeRom, settings, reporter, RunOptions{{}, 1, CartOptions{c.cart, true}}));
  EXPECT_NE(fixtures::read_file(part_path(settings.romfile, 1)), old);
  // 4 and 5 follow this run's three; 7 is no part of a split that 6 is missing from.
  EXPECT_NE(reporter.log.find("Left as they were, from an earlier split: " + part_path(settings.romfile, 4) + ", " +
                              part_path(settings.romfile, 5) + "\r\nDone! 3 menu ROMs"),
            std::string::npos)
      << reporter.log;
  for (int k : {4, 5, 7}) EXPECT_EQ(fixtures::read_file(part_path(settings.romfile, k)), old);

  // A set that fits names them too, and leaves them.
  fixtures::RecordingReporter whole;
  // The first run left 1 to 3 beside the old 4 and 5, so a run that writes no part now finds five
  // in a row. File 7 still goes unnamed because 6 is missing.
  ASSERT_TRUE(run_action(Action::MakeRom, settings, whole, RunOptions{{}, 1, CartOptions{kCartridgeBytes, true}}));
  std::string all;
  for (int k = 1; k <= 5; ++k) all += (k > 1 ? ", " : "") + part_path(settings.romfile, k);
  // Here the leftovers are told after the "Done!" line, whereas a split names them before it.
  EXPECT_TRUE(whole.log.ends_with("Done! " + settings.romfile + " ready to flash.\r\nLeft as they were, from an earlier "
                                  "split: " + all + "\r\n"))
      << whole.log;
}

TEST_F(MenuSplitTest, APartNameThatIsAnInputIsRefusedAndNothingIsTouched) {
  const SplitCase& c = kCases[1];
  const std::string base = make_set("set", c);
  Settings settings = settings_for(base, c);
  // The emulator image is where the second part would go.
  settings.emulator_image = part_path(settings.romfile, 2);
  // The copy holds the same 4096 bytes as the set's emulator, so the deal is still three parts and
  // the second one lands on the image in use.
  const Bytes emulator = fixtures::read_file(base + "/emu.gba");
  fixtures::write_file(settings.emulator_image, emulator);
  const Bytes old = fixtures::make_bytes(100, 9);
  // Part 1 has a harmless name and comes before the refused one. That it keeps its old bytes shows
  // that the names are checked before any part is put in place.
  fixtures::write_file(part_path(settings.romfile, 1), old);
  fixtures::RecordingReporter reporter;
  EXPECT_FALSE(run_action(Action::MakeRom, settings, reporter, RunOptions{{}, 1, CartOptions{c.cart, true}}));
  EXPECT_TRUE(reporter.log.ends_with("Error creating " + part_path(settings.romfile, 2) +
                                     " file, it is the emulator image\r\n"))
      << reporter.log;
  const std::string problem = "problem failure not writing " + settings.emulator_image + ": it is the emulator image";
  EXPECT_NE(std::find(reporter.events.begin(), reporter.events.end(), problem), reporter.events.end());
  EXPECT_EQ(fixtures::read_file(settings.emulator_image), emulator);
  EXPECT_EQ(fixtures::read_file(part_path(settings.romfile, 1)), old);
  // Neither a third part nor a temporary file may be left.
  EXPECT_EQ(fixtures::list_names(base + "/out"), (std::vector<std::string>{"menu-1.gba", "menu-2.gba"}));
}

TEST_F(MenuSplitTest, AnUnwritableFolderKeepsEveryEarlierPart) {
  const SplitCase& c = kCases[1];
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  const Bytes old = fixtures::make_bytes(100, 9);
  for (int k : {1, 2, 3}) fixtures::write_file(part_path(settings.romfile, k), old);
  // The run below may belong to another user, who needs to pass through these folders and read the
  // inputs. The list of files that follows has to match the letters of the chosen row.
  for (const std::string& folder : {dir.path(), base, base + "/roms"}) ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  for (const char* file : {"/emu.gba", "/vars.txt", "/roms/Game a.nes", "/roms/Game b.nes", "/roms/Game b2.nes",
                           "/roms/Game c.nes", "/roms/Game d.nes", "/roms/Game e.nes"})
    ASSERT_EQ(::chmod((base + file).c_str(), 0644), 0);
  // Without write permission no file can be created in the folder, not even a temporary one. Root
  // would not be held back by this, hence run_unprivileged below.
  ASSERT_EQ(::chmod((base + "/out").c_str(), 0555), 0);
  // The result and the log come back as one string, because the reporter lives inside the
  // callback.
  const std::string seen = fixtures::run_unprivileged([&] {
    fixtures::RecordingReporter reporter;
    const bool ok = run_action(Action::MakeRom, settings, reporter, RunOptions{{}, 1, CartOptions{c.cart, true}});
    return std::string(ok ? "done\n" : "stopped\n") + reporter.log;
  });
  ASSERT_EQ(::chmod((base + "/out").c_str(), 0755), 0);
  // The message names romfile and not a part, and no "Adding Rom" line comes before it: the run
  // stops before the first game is added.
  EXPECT_EQ(seen, "stopped\nError creating " + settings.romfile + " file\r\n");
  EXPECT_EQ(fixtures::list_names(base + "/out"), (std::vector<std::string>{"menu-1.gba", "menu-2.gba", "menu-3.gba"}));
  for (int k : {1, 2, 3}) EXPECT_EQ(fixtures::read_file(part_path(settings.romfile, k)), old);
}

// Stops the run from the given poll of cancelled() on.
class CancellingReporter : public fixtures::RecordingReporter {
 public:
  explicit CancellingReporter(int from_poll) : from_poll_(from_poll) {}
  // Counts first and then compares, so a value of 1 cancels at the first poll. Once true, the
  // answer stays true, however often the run asks again.
  bool cancelled() override { return ++polls_ >= from_poll_; }
  int polls() const { return polls_; }

 private:
  int from_poll_;
  int polls_ = 0;
};

// A first run that is never cancelled counts the polls; then one run is cancelled at each of them
// in turn. This reaches the last poll too, so no part may be put in place while a cancel can still
// be noticed.
TEST_F(MenuSplitTest, ACancelAtAnyPointKeepsEveryEarlierFileAndClosesEveryPart) {
  const SplitCase& c = kCases[2];  // five parts
  const std::string base = make_set("set", c);
  const Settings settings = settings_for(base, c);
  const Bytes old = fixtures::make_bytes(100, 9);
  // The counting run starts from the same two old files as the cancelled ones, so that both take
  // the same path through the polls.
  for (int k : {1, 2}) fixtures::write_file(part_path(settings.romfile, k), old);
  CancellingReporter counting(1 << 30);
  ASSERT_TRUE(run_action(Action::MakeRom, settings, counting, RunOptions{{}, 1, CartOptions{c.cart, true}}));
  // The counting run succeeded and wrote five parts. The old bytes go back to 1 and 2, and 3 to 5
  // are removed, so a new file in a later round can only come from that round.
  for (int k : {1, 2}) fixtures::write_file(part_path(settings.romfile, k), old);
  ::unlink(part_path(settings.romfile, 3).c_str());
  ::unlink(part_path(settings.romfile, 4).c_str());
  ::unlink(part_path(settings.romfile, 5).c_str());
  const std::size_t open_before = fixtures::open_descriptor_count();
  for (int poll = 1; poll <= counting.polls(); ++poll) {
    SCOPED_TRACE(poll);
    CancellingReporter cancelling(poll);
    EXPECT_FALSE(run_action(Action::MakeRom, settings, cancelling, RunOptions{{}, 1, CartOptions{c.cart, true}}));
    EXPECT_TRUE(cancelling.log.ends_with("Cancelled\r\n")) << cancelling.log;
    EXPECT_EQ(fixtures::list_names(base + "/out"), (std::vector<std::string>{"menu-1.gba", "menu-2.gba"}));
    for (int k : {1, 2}) EXPECT_EQ(fixtures::read_file(part_path(settings.romfile, k)), old);
    // Checked in each round, so a descriptor left open is tied to the poll at which it happened.
    EXPECT_EQ(fixtures::open_descriptor_count(), open_before);
  }
}

// The three rows cover a plain split, one with padding and one with a game too large. The sizes
// worked out by Check Size must agree with the files written, including the order of the events.
TEST_F(MenuSplitTest, CheckSizeReportsThePartsMakeRomWrites) {
  for (const SplitCase& c : {kCases[1], kCases[4], kCases[6]}) {
    SCOPED_TRACE(c.what);
    const std::string base = make_set(std::string("size-") + c.what, c);
    Settings settings = settings_for(base, c);
    // Check Size counts every game file; Make Rom drops what is no iNES image.
    ::unlink((base + "/roms/Game b2.nes").c_str());
    fixtures::RecordingReporter size, make;
    ASSERT_TRUE(run_action(Action::CheckSize, settings, size, RunOptions{{}, 1, CartOptions{c.cart, true}}));
    ASSERT_TRUE(run_action(Action::MakeRom, settings, make, RunOptions{{}, 1, CartOptions{c.cart, true}}));
    std::vector<std::string> size_parts, make_parts;
    for (const std::string& e : size.events)
      if (e.rfind("part ", 0) == 0 || e.rfind("game_skipped ", 0) == 0) size_parts.push_back(e);
    for (const std::string& e : make.events)
      if (e.rfind("part ", 0) == 0 || e.rfind("game_skipped ", 0) == 0) make_parts.push_back(e);
    EXPECT_EQ(size_parts, make_parts);
    // Each of these rows makes more than one part, so the number of files equals the number of
    // parts.
    EXPECT_EQ(fixtures::list_names(base + "/out").size(), c.parts.size());
  }
}

TEST(CartSizeTest, SizesAsUsersWriteThem) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t bytes;
  };
  // M stands for 1048576 bytes, so 8M is 8388608. The largest size taken is 33554432, in either
  // form; one byte more is refused, as is a number too long for 64 bits. Zero, signs, spaces, a
  // lower case m and anything after the M are refused too.
  const Case cases[] = {
      {"4M", true, 4194304},    {"8M", true, 8388608}, {"16M", true, 16777216}, {"32M", true, 33554432},
      {"1000000", true, 1000000}, {"33554432", true, 33554432}, {"1", true, 1},
      {"33554433", false, 0},   {"33M", false, 0},     {"0", false, 0},         {"0M", false, 0},
      {"", false, 0},           {"M", false, 0},       {"8m", false, 0},        {"8 M", false, 0},
      {"-4M", false, 0},        {"+4", false, 0},      {"4MB", false, 0},       {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that no accepted row gives, so the check below can tell that a refused text leaves
    // the result untouched.
    std::uint64_t bytes = 7;
    EXPECT_EQ(parse_cart_size(c.text, bytes), c.ok);
    EXPECT_EQ(bytes, c.ok ? c.bytes : 7);
  }
  // Whole MiB are shortened; 1000000 is no multiple of 1048576 and stays in bytes.
  EXPECT_EQ(cart_size_text(8388608), "8 MiB");
  EXPECT_EQ(cart_size_text(1000000), "1000000 bytes");
}

// The extension starts at the last dot of the file name. A dot in a folder name does not count, as
// in "/x.y/menu", nor does one that opens the name: "/x/.gba" becomes "/x/.gba-1".
TEST(PartPathTest, TheNumberGoesBeforeTheExtension) {
  EXPECT_EQ(part_path("/x/menu.gba", 2), "/x/menu-2.gba");
  EXPECT_EQ(part_path("/x/menu", 1), "/x/menu-1");
  EXPECT_EQ(part_path("/x/my.menu.gba", 12), "/x/my.menu-12.gba");
  EXPECT_EQ(part_path("/x.y/menu", 3), "/x.y/menu-3");
  EXPECT_EQ(part_path("/x/.gba", 1), "/x/.gba-1");
}

}  // namespace
