// The games file's text: what a line gives, and what the writer makes of names and titles the format cannot hold.
#include "builder/games_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/title.h"
#include "settings/settings.h"

namespace {

using tolvmm::GameLine;
using tolvmm::ListedGame;

// Puts each game on one line of text, such as "a.nes|A|3", so that a whole list is compared at
// once and a failure prints readably. A game without a title shows two bars in a row, "b.nes||2".
std::vector<std::string> shown(const std::vector<ListedGame>& games) {
  std::vector<std::string> out;
  for (const ListedGame& g : games) out.push_back(g.file + "|" + g.title + "|" + std::to_string(g.line));
  return out;
}

TEST(GamesFileTest, EachLineGivesAFileAndItsTitle) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> games;  // file|title|line
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"one line, no final line end", "a.nes\tA", {"a.nes|A|1"}},
      {"comments and blank lines are left out, lines counted",
       "# heading\n\na.nes\tA\n \t \n#b.nes\tB\nc.nes\tC\n",
       {"a.nes|A|3", "c.nes|C|6"}},
      {"CR LF line ends", "a.nes\tA\r\nb.nes\t\r\n", {"a.nes|A|1", "b.nes||2"}},
      {"no TAB: the name alone, the run's own title", "a.nes\nb nes.zip\n", {"a.nes||1", "b nes.zip||2"}},
      {"the first TAB ends the name; a title keeps its spaces and TABs", "a.nes\t Two\tParts \n",
       {"a.nes| Two\tParts |1"}},
      {"a UTF-8 byte order mark is no part of the first name", "\xEF\xBB\xBF" "a.nes\tA\n", {"a.nes|A|1"}},
      {"names and titles are bytes", "\xFF\xFE.nes\t\xC3\xA9t\xE9\n", {"\xFF\xFE.nes|\xC3\xA9t\xE9|1"}},
      {"a lone CR stays in the name", "a\r.nes\tA\n", {"a\r.nes|A|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ListedGame> games;
    std::string reason;
    ASSERT_TRUE(tolvmm::parse_games_text(c.text, games, reason)) << reason;
    EXPECT_EQ(shown(games), c.games);
  }
}

TEST(GamesFileTest, TextWithANulByteIsNoGamesFile) {
  std::vector<ListedGame> games;
  std::string reason;
  // The length is given because a string built from the bare literal would end at the NUL and be a
  // valid file. Ten bytes are the eight of the first line, the NUL and the b.
  EXPECT_FALSE(tolvmm::parse_games_text(std::string("a.nes\tA\n\0b", 10), games, reason));
  EXPECT_EQ(reason, "not a text file: it holds a NUL byte");
  // A complete line stands before the NUL, and still no game is handed out: the text is refused as
  // a whole.
  EXPECT_TRUE(games.empty());
}

TEST(GamesFileTest, WhatTheWriterWritesIsReadBackAsItWas) {
  // The entries sit at the edges of what a line can carry: a name of 251 + 4 = 255 bytes, a title
  // of 29 characters, bytes that are not UTF-8, a TAB inside a title, and no title at all.
  const std::vector<GameLine> written = {
      {"Mario (U).nes", "Mario"},
      {"Caf\xC3\xA9.nes", "Caf\xC3\xA9"},
      {"\xFF\xFE bad.nes", "\xFF\xFE bad"},
      {std::string(251, 'n') + ".nes", std::string(29, 'n')},
      {"Trailing  (U).nes", "Trailing "},  // a title's own spaces stay
      {"Tabbed title.nes", "A\tB"},
      {"Untitled.nes", ""},
  };
  std::vector<ListedGame> read;
  std::string reason;
  ASSERT_TRUE(tolvmm::parse_games_text(tolvmm::games_file_text(written), read, reason)) << reason;
  // This must end the test on a mismatch, since the loop indexes both lists by the same i.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(read[i].file, written[i].file);
    EXPECT_EQ(read[i].title, written[i].title);
  }
}

TEST(GamesFileTest, NamesTheFormatCannotHoldAreWrittenAsCommentsThatSaySo) {
  // Four names cannot be held; the fifth can, and only its title has a CR in it.
  const std::string text = tolvmm::games_file_text({{"a\tb.nes", "a"},
                                                    {"c\nd.nes", "c"},
                                                    {"e\rf.nes", "e"},
                                                    {"#1 Hit.nes", "#1 Hit"},
                                                    {"ok.nes", "line\rbreak"}});
  // The line end at the front of the searched text proves that the note starts a line of its own.
  // The TAB in the name is written as a question mark, as are CR and LF in the notes below.
  EXPECT_NE(text.find("\n# not listed, its name holds a TAB, CR or LF or starts with #, which this file cannot hold: "
                      "a?b.nes\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("cannot hold: c?d.nes\n"), std::string::npos);
  EXPECT_NE(text.find("cannot hold: e?f.nes\n"), std::string::npos);
  // Nothing is replaced in this name, because a # does no harm further along in a comment.
  EXPECT_NE(text.find("cannot hold: #1 Hit.nes\n"), std::string::npos);
  std::vector<ListedGame> read;
  std::string reason;
  ASSERT_TRUE(tolvmm::parse_games_text(text, read, reason));
  // Only the one that could be held is listed, and its title, which could not, is the run's own.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].file, "ok.nes");
  EXPECT_EQ(read[0].title, "");
}

TEST(GamesFileTest, ABaseTitleGivesBuildTitlesFieldAndAGivenOneIsTakenAsItIs) {
  tolvmm::Settings s;
  s.number = true;
  s.showsmall = true;
  for (const bool clean : {false, true}) {
    s.cleanlist = clean;
    for (const char* name : {"Mario (U).nes", "Two  (E).nes", "a.nes.b.nes", "", "(U).nes", "Very long name of a game, "
                             "well past what a title field holds.zip"}) {
      SCOPED_TRACE(name);
      // Taking the base title first and finishing it later must give the same field as doing both
      // at once. With 1000 bytes the game is small, so the cleaned "Mario (U).nes" comes to "* 7.
      // Mario" either way.
      EXPECT_EQ(tolvmm::title_from_base(tolvmm::base_title(name, s), 7, 1000, s), tolvmm::build_title(name, 7, 1000, s));
    }
  }
  // Neither the extension nor the tags are cut from a given title; it is cut to 29 characters, then numbered.
  const auto field = tolvmm::title_from_base("Zelda.nes (the good one) and more words", 3, 500000, s);
  // At 500000 bytes the game is not small and gets two spaces for a mark. The prefix "  3. " takes
  // 5 of the 29 characters and leaves 24, which end exactly at the closing bracket.
  EXPECT_EQ(std::string(field.data()), std::string("  3. Zelda.nes (the good one) an").substr(0, 29));
}

}  // namespace
