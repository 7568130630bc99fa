// The bash completion of tolvmm, sourced into bash and driven as bash drives it (COMP_WORDS, COMP_CWORD).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

std::string shell_word(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(CliCompletionTest, CompletesCommandsOptionsAndTheFilesOrFoldersAnOptionTakes) {
  fixtures::TempDir dir;
  fixtures::make_dir(dir.file("games"));
  fixtures::make_dir(dir.file("gear"));
  fixtures::write_text(dir.file("gba.ini"), "");
  fixtures::write_text(dir.file("game list.txt"), "");
  const std::string d = dir.path() + "/";
  struct Case {
    std::vector<std::string> words;  // the command line up to the cursor, the word being completed last
    std::string expected;            // the completions, sorted, one per line
  };
  const Case cases[] = {
      {{"tolvmm", ""}, "check\nlist\nmake\nmenu\nsize\n"},
      {{"tolvmm", "m"}, "make\nmenu\n"},
      {{"tolvmm", "make", "--ro"}, "--roms\n"},
      {{"tolvmm", "make", "--no-s"}, "--no-small\n"},
      {{"tolvmm", "make", "-"}, ""},  // filled in below: every option
      {{"tolvmm", "make", ""}, ""},   // the command given: options again
      {{"tolvmm", "--roms", d + "games", ""}, "check\nlist\nmake\nmenu\nsize\n"},
      {{"tolvmm", "make", "--roms", d + "g"}, d + "games\n" + d + "gear\n"},
      {{"tolvmm", "make", "--roms", "=", d + "ga"}, d + "games\n"},
      {{"tolvmm", "make", "--emulator", d + "ga"}, d + "game list.txt\n" + d + "games\n"},
      {{"tolvmm", "make", "--ini", d + "gb"}, d + "gba.ini\n"},
      {{"tolvmm", "make", "--log", d + "x"}, ""},
      {{"tolvmm", "make", "--cart-size", "1"}, "16M\n"},
      {{"tolvmm", "make", "--cart-size", "8M", ""}, ""},  // filled in below: every option, the size not the command
  };
  const std::string options =
      "--cart-size\n--clean\n--emulator\n--help\n--ini\n--jobs\n--json\n--log\n--lookup-names\n--no-clean\n--no-lookup-names\n"
      "--no-number\n--no-pad\n--no-progress\n--no-small\n--no-use-splash\n--no-use-vars\n--number\n--out\n--pad\n"
      "--progress\n--quiet\n--roms\n--save\n"
      "--small\n--splash\n--split\n--use-splash\n--use-vars\n--vars\n--version\n-h\n-q\n";

  std::string script = "source " + shell_word(std::string(TOLVMM_SOURCE_DIR) + "/completion/tolvmm.bash") +
                       "\n"
                       "complete_line() {\n"
                       "  COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
                       "  _tolvmm\n"
                       "  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n"
                       "  echo '--'\n"
                       "}\n";
  std::string expected;
  for (const Case& c : cases) {
    script += "complete_line";
    for (const std::string& w : c.words) script += " " + shell_word(w);
    script += "\n";
    const bool all_options = (c.words.size() == 3 && c.words[1] == "make" && (c.words[2] == "-" || c.words[2].empty())) ||
                             (c.words.size() == 5 && c.words[2] == "--cart-size" && c.words[4].empty());
    expected += (all_options ? options : c.expected) + "--\n";
  }
  fixtures::write_text(dir.file("drive.sh"), script);
  std::string out;
  ASSERT_EQ(fixtures::run_shell("bash --norc --noprofile " + shell_word(dir.file("drive.sh")) + " 2>&1", &out), 0);
  EXPECT_EQ(out, expected);
}

}  // namespace
