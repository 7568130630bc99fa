// The menu title builder: extension cuts, cleaning, number and small mark, their order, and the 32-byte field.
#include "builder/title.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

#include "builder/rom_source.h"
#include "support/fixtures.h"
#include "support/recording_reporter.h"

using namespace tolvmm;

namespace {

struct Switches {
  bool cleanlist = false;
  bool number = false;
  bool showsmall = false;
};

constexpr Switches kPlain{false, false, false};
constexpr Switches kClean{true, false, false};
constexpr Switches kNumber{false, true, false};
constexpr Switches kSmall{false, false, true};
constexpr Switches kCleanNumber{true, true, false};
constexpr Switches kNumberSmall{false, true, true};
constexpr Switches kAll{true, true, true};

constexpr std::uint32_t kSmallSize = 40 * 1024;
constexpr std::uint32_t kLargeSize = 262144;

// The title text, after checking the field: at most 29 characters, then zero bytes through the 32nd.
std::string title_of(std::string_view name, Switches on, int counter = 1, std::uint32_t size = kLargeSize) {
  Settings settings;
  settings.cleanlist = on.cleanlist;
  settings.number = on.number;
  settings.showsmall = on.showsmall;
  const std::array<char, 32> field = build_title(name, counter, size, settings);
  std::size_t length = 0;
  while (length < field.size() && field[length] != '\0') ++length;
  EXPECT_LE(length, kTitleMax);
  for (std::size_t i = length; i < field.size(); ++i) EXPECT_EQ(field[i], '\0') << "byte " << i;
  return std::string(field.data(), length);
}

struct Case {
  std::string name;
  Switches on;
  int counter;
  std::uint32_t size;
  std::string title;
};

void check(const Case& c) {
  SCOPED_TRACE(::testing::PrintToString(c.name));
  SCOPED_TRACE("cleanlist " + std::to_string(c.on.cleanlist) + " number " + std::to_string(c.on.number) +
               " showsmall " + std::to_string(c.on.showsmall));
  EXPECT_EQ(title_of(c.name, c.on, c.counter, c.size), c.title);
}

TEST(TitleTest, ExtensionCuts) {
  const Case cases[] = {
      {"Tetris.nes", kPlain, 1, kLargeSize, "Tetris"},
      {"Tetris.zip", kPlain, 1, kLargeSize, "Tetris"},
      {"Tetris.NES", kPlain, 1, kLargeSize, "Tetris"},
      {"Tetris.ZIP", kPlain, 1, kLargeSize, "Tetris"},
      {"Tetris.nes.nes", kPlain, 1, kLargeSize, "Tetris"},
      {"Tetris.nes.nes", kClean, 1, kLargeSize, "Tetris"},
      // Other spellings stay, cleaned or not.
      {"Game.Nes", kPlain, 1, kLargeSize, "Game.Nes"},
      {"Game.Nes", kClean, 1, kLargeSize, "Game.Nes"},
      {"Game.Zip", kPlain, 1, kLargeSize, "Game.Zip"},
      // Each extension is cut at its first occurrence, wherever it stands, in the order .zip .nes .ZIP .NES.
      {"Best.zipper Game.nes", kPlain, 1, kLargeSize, "Best"},
      {"Game.NES.zip", kPlain, 1, kLargeSize, "Game"},
      {"Game.zip.NES", kPlain, 1, kLargeSize, "Game"},
      {"A.NES.b.nes", kPlain, 1, kLargeSize, "A"},
      {"Game (U).ZIP", kPlain, 1, kLargeSize, "Game (U)"},
      {".nes", kPlain, 1, kLargeSize, ""},
      {"Tetris .nes", kPlain, 1, kLargeSize, "Tetris "},
  };
  for (const Case& c : cases) check(c);
}

TEST(TitleTest, Cleaning) {
  const Case cases[] = {
      {"Super Mario Bros (W) [!].nes", kClean, 1, kLargeSize, "Super Mario Bros"},
      {"Super Mario Bros (W) [!].nes", kPlain, 1, kLargeSize, "Super Mario Bros (W) [!]"},
      {"Legend of Zelda, The (U) [!].zip", kClean, 1, kLargeSize, "Legend of Zelda"},
      {"[b1] Some Game (U).nes", kClean, 1, kLargeSize, ""},
      {"Tetris .nes", kClean, 1, kLargeSize, "Tetris"},  // no tag, and still the trailing space goes
      {"Tetris", kClean, 1, kLargeSize, "Tetris"},
      {"Game[b1]", kClean, 1, kLargeSize, "Game"},
      {"(U) Game", kClean, 1, kLargeSize, ""},
      {"Game  (U)", kClean, 1, kLargeSize, "Game "},  // only one space is removed
      {" ", kClean, 1, kLargeSize, ""},
      {"", kClean, 1, kLargeSize, ""},
      // 35 characters: the first 29, cleaned or not.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", kPlain, 1, kLargeSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", kClean, 1, kLargeSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"},
      // The 29th character a space: cleaning drops it, the plain title keeps it.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12 Z (U)", kClean, 1, kLargeSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12 Z (U)", kPlain, 1, kLargeSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12 "},
      // A tag just after the 29th character is never reached.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123(U)", kClean, 1, kLargeSize, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"},
  };
  for (const Case& c : cases) check(c);
}

TEST(TitleTest, NumberAndSmallMark) {
  const Case cases[] = {
      {"Tetris.nes", kNumber, 1, kLargeSize, "1. Tetris"},
      {"[b1] Some Game (U).nes", kCleanNumber, 7, kLargeSize, "7. "},
      {"Tetris.nes", kSmall, 1, kSmallSize, "* Tetris"},
      {"Tetris.nes", kSmall, 1, kLargeSize, "  Tetris"},
      // The mark stands before the number.
      {"Tetris.nes", kNumberSmall, 3, kSmallSize, "* 3. Tetris"},
      {"Tetris.nes", kNumberSmall, 3, kLargeSize, "  3. Tetris"},
      // From 192000 bytes on, a game is not small.
      {"Tetris.nes", kSmall, 1, kSmallRomLimit - 1, "* Tetris"},
      {"Tetris.nes", kSmall, 1, kSmallRomLimit, "  Tetris"},
      {"Tetris.nes", kSmall, 1, 0, "* Tetris"},
      {"Tetris.nes", kSmall, 1, UINT32_MAX, "  Tetris"},
      // Each step cuts the title to 29 characters again.
      {"Teenage Mutant Ninja Turtles (U).nes", kAll, 12, kSmallSize, "* 12. Teenage Mutant Ninja Tu"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", kNumber, 100, kLargeSize, "100. ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789", kSmall, 1, kSmallSize, "* ABCDEFGHIJKLMNOPQRSTUVWXYZ1"},
      {"", kNumberSmall, 4096, kSmallSize, "* 4096. "},
      {"[b1]", kAll, 1, kLargeSize, "  1. "},
      // Counters at the ends of an int, whose "%i" form is longest.
      {"Tetris", kNumber, -1, kLargeSize, "-1. Tetris"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", kNumberSmall, INT_MIN, kLargeSize, "  -2147483648. ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", kNumberSmall, INT_MAX, kLargeSize, "  2147483647. ABCDEFGHIJKLMNO"},
  };
  for (const Case& c : cases) check(c);
}

// The display name is a zero-terminated text of at most 199 characters, whatever it is handed in as.
TEST(TitleTest, DisplayNameHeldAsText) {
  using namespace std::string_literals;
  EXPECT_EQ(title_of("Tet\0ris (U).nes"s, kPlain), "Tet");
  EXPECT_EQ(title_of("\0Tetris"s, kAll, 2, kSmallSize), "* 2. ");
  EXPECT_EQ(title_of(std::string_view(), kNumber, 5), "5. ");

  // A file name of 255 characters gives the title its first 199 characters give.
  std::string long_name = "Long Game (U) ";
  while (long_name.size() < 251) long_name += 'x';
  long_name += ".nes";
  ASSERT_EQ(long_name.size(), 255u);
  for (const Switches on : {kPlain, kClean, kAll}) {
    EXPECT_EQ(title_of(long_name, on), title_of(long_name.substr(0, 199), on));
  }
  EXPECT_EQ(title_of(long_name, kClean), "Long Game");
  EXPECT_EQ(title_of(long_name, kPlain), "Long Game (U) xxxxxxxxxxxxxxx");
  // The extension beyond the 199th character is never seen; nor need it be, the title is long cut by then.
  EXPECT_EQ(title_of(std::string(240, 'a') + ".nes", kPlain), std::string(29, 'a'));

  // Bytes beyond ASCII are copied as they are.
  EXPECT_EQ(title_of("Caf\xc3\xa9 (F).nes", kClean), "Caf\xc3\xa9");
}

// The small mark looks at the rounded size of the image: a few bytes short of 192000 still round up to it.
TEST(TitleTest, SmallMarkUsesTheRoundedSize) {
  fixtures::TempDir dir;
  struct Sized {
    std::size_t length;
    const char* mark;
  };
  for (const Sized s : {Sized{191996, "* "}, Sized{191997, "  "}, Sized{191999, "  "}, Sized{192000, "  "}}) {
    SCOPED_TRACE(s.length);
    fixtures::write_file(dir.file("Game.nes"), fixtures::make_bytes(s.length, 7));
    RomSource source;
    fixtures::RecordingReporter reporter;
    ASSERT_EQ(open_source(dir.path() + "/", "Game.nes", source, reporter), SourceResult::Opened);
    EXPECT_EQ(title_of("Game.nes", kSmall, 1, source.size), std::string(s.mark) + "Game");
    close_source(source);
  }
}

}  // namespace
