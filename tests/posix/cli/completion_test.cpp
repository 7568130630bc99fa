// The bash completion of tolvmm, sourced into bash and driven as bash drives it (COMP_WORDS, COMP_CWORD).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/help_options.h"

namespace {

std::string shell_word(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What the completion offers for each command line, the word being completed last: the completions sorted, one per
// line, each list followed by "--".
std::string completions(const std::vector<std::vector<std::string>>& lines, const fixtures::TempDir& dir) {
  std::string script = "source " + shell_word(std::string(TOLVMM_SOURCE_DIR) + "/completion/tolvmm.bash") +
                       "\n"
                       "complete_line() {\n"
                       "  COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
                       "  _tolvmm\n"
                       "  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n"
                       "  echo '--'\n"
                       "}\n";
  for (const std::vector<std::string>& words : lines) {
    script += "complete_line";
    for (const std::string& w : words) script += " " + shell_word(w);
    script += "\n";
  }
  fixtures::write_text(dir.file("drive.sh"), script);
  std::string out;
  EXPECT_EQ(fixtures::run_shell("bash --norc --noprofile " + shell_word(dir.file("drive.sh")) + " 2>&1", &out), 0);
  return out;
}

TEST(CliCompletionTest, CompletesCommandsOptionsAndTheFilesOrFoldersAnOptionTakes) {
  fixtures::TempDir dir;
  fixtures::make_dir(dir.file("games"));
  fixtures::make_dir(dir.file("gear"));
  fixtures::write_text(dir.file("gba.ini"), "");
  fixtures::write_text(dir.file("game list.txt"), "");
  const std::string d = dir.path() + "/";
  const std::string commands = "check\ngames\nhelp\nlist\nmake\nmenu\nsize\n";
  struct Case {
    std::vector<std::string> words;  // the command line up to the cursor, the word being completed last
    std::string expected;            // the completions, sorted, one per line
  };
  const Case cases[] = {
      {{"tolvmm", ""}, commands},
      {{"tolvmm", "m"}, "make\nmenu\n"},
      {{"tolvmm", "h"}, "help\n"},
      {{"tolvmm", "help", ""}, "check\ngames\nlist\nmake\nmenu\nsize\n"},
      {{"tolvmm", "help", "make", ""}, ""},
      {{"tolvmm", "help", "-"}, "--help\n-h\n"},
      {{"tolvmm", "make", "--ro"}, "--roms\n"},
      {{"tolvmm", "make", "--no-s"}, "--no-small\n"},
      {{"tolvmm", "size", "--no-s"}, ""},  // size shows no --small
      {{"tolvmm", "-"}, "--cart-size\n--clean\n--emulator\n--games\n--help\n--ini\n--jobs\n--json\n--log\n"
                        "--lookup-names\n--no-clean\n--no-lookup-names\n--no-number\n--no-pad\n--no-progress\n"
                        "--no-small\n--no-use-splash\n--no-use-vars\n--number\n--out\n--pad\n--progress\n--quiet\n"
                        "--roms\n--save\n--small\n--splash\n--split\n--to\n--use-splash\n--use-vars\n--vars\n"
                        "--version\n-V\n-h\n-q\n"},
      {{"tolvmm", "games", "--t"}, "--to\n"},
      {{"tolvmm", "make", "--games", d + "game "}, d + "game list.txt\n"},
      {{"tolvmm", "games", "--to", d + "gb"}, d + "gba.ini\n"},
      {{"tolvmm", "--roms", d + "games", ""}, commands},
      {{"tolvmm", "--roms", d + "games", "list", "--r"}, "--roms\n"},
      {{"tolvmm", "make", "--roms", d + "g"}, d + "games\n" + d + "gear\n"},
      {{"tolvmm", "make", "--roms", "=", d + "ga"}, d + "games\n"},
      {{"tolvmm", "make", "--emulator", d + "ga"}, d + "game list.txt\n" + d + "games\n"},
      {{"tolvmm", "make", "--ini", d + "gb"}, d + "gba.ini\n"},
      {{"tolvmm", "make", "--log", d + "x"}, ""},
      {{"tolvmm", "make", "--cart-size", "1"}, "16M\n"},
      {{"tolvmm", "size", "--cart-size", "8M", "--sp"}, "--splash\n--split\n"},
      {{"tolvmm", "menu", "--sp"}, ""},  // menu shows no --split
  };
  std::vector<std::vector<std::string>> lines;
  std::string expected;
  for (const Case& c : cases) {
    lines.push_back(c.words);
    expected += c.expected + "--\n";
  }
  EXPECT_EQ(completions(lines, dir), expected);
}

// After a command, the options offered are those that its help shows; before one, those of the whole help.
TEST(CliCompletionTest, OffersTheOptionsTheCommandsHelpShows) {
  fixtures::TempDir dir;
  const std::vector<std::string> helps = {"", "list", "menu", "check", "make", "size", "games"};
  std::vector<std::vector<std::string>> lines;
  std::string expected;
  for (const std::string& command : helps) {
    for (const std::string& cursor : {std::string("-"), std::string()}) {
      if (command.empty() && cursor.empty()) continue;  // there the commands are offered
      lines.push_back(command.empty() ? std::vector<std::string>{"tolvmm", cursor}
                                      : std::vector<std::string>{"tolvmm", command, cursor});
      const auto help = fixtures::run_cli(command.empty() ? std::vector<std::string>{"--help"}
                                                          : std::vector<std::string>{command, "--help"});
      // options_in gives them sorted as LC_ALL=C sort does: "-" before letters, "--" before "-V".
      for (const std::string& o : fixtures::options_listed(help.out)) expected += o + "\n";
      expected += "--\n";
    }
  }
  EXPECT_EQ(completions(lines, dir), expected);
}

}  // namespace
