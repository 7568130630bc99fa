// tolvmm --help, tolvmm help [COMMAND], tolvmm COMMAND --help and the version: what each prints, and that every line
// of every help fits a terminal of 80 columns; on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "version.h"

namespace {

using fixtures::kEol;

// The width test and the test of each command's own help both loop over this list, so a new
// command is covered there once it is added here.
const std::vector<std::string> kCommands = {"list", "menu", "check", "make", "size"};

// Every line of text, without its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  // The loop stops once start reaches the end, so a final line end gives no extra empty line:
  // "a\n\nb\n" gives "a", "" and "b". A last line without a line end is still returned.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The CR of a CR LF line end must go, or it would count as a column and hide a space at the
    // end of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Searching backwards from position 0 can match only at the very start, so this tests for a prefix
// and ignores the same text further along the line.
bool has_line_starting(const std::string& text, const std::string& start) {
  for (const std::string& line : lines_of(text))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

TEST(CliHelpTest, EveryHelpFitsEightyColumns) {
  std::vector<std::vector<std::string>> asked = {{"--help"}};
  for (const std::string& c : kCommands) asked.push_back({c, "--help"});
  for (const auto& args : asked) {
    const auto r = fixtures::run_cli(args);
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = lines_of(r.out);
    // Without a minimum number of lines, an empty help would pass the loop below unchecked.
    EXPECT_GT(lines.size(), 10u);
    for (const std::string& line : lines) {
      // The size is counted in bytes, so a character beyond ASCII would count as more than one
      // column.
      EXPECT_LE(line.size(), 80u) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "a space at the end of: " << line;
    }
  }
}

TEST(CliHelpTest, HelpAndCommandHelpSayTheSameWhereverTheyAreAsked) {
  const std::string whole = fixtures::run_cli({"--help"}).out;
  // The expected text is joined with the system's own line end, because the output is compared
  // here as raw bytes, not through lines_of.
  EXPECT_EQ(whole.rfind("Usage: tolvmm COMMAND [OPTIONS]" + kEol + "       tolvmm help [COMMAND]" + kEol, 0), 0u)
      << whole;
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // "" for the whole help, else the command whose help it is
  };
  const Case cases[] = {
      {{"help"}, ""}, {{"-h"}, ""}, {{"help", "help"}, ""}, {{"help", "--help"}, ""},
      {{"frob", "--help"}, ""},  // no such command: the whole help, which lists them
      {{"help", "make"}, "make"}, {{"make", "-h"}, "make"}, {{"--help", "make"}, "make"},
      {{"make", "--rom", "x", "--help"}, "make"},  // asking for help is never a usage error
      {{"-q", "size", "--roms", "x", "-h"}, "size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const auto r = fixtures::run_cli(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // "COMMAND --help" is the yardstick for the other spellings. Equality alone would not show
    // that the text is the right one, so the loop below checks the usage line of each command.
    EXPECT_EQ(r.out, c.expected.empty() ? whole : fixtures::run_cli({c.expected, "--help"}).out);
  }
  for (const std::string& c : kCommands) {
    const std::string own = fixtures::run_cli({"help", c}).out;
    EXPECT_EQ(own.rfind("Usage: tolvmm " + c + " [OPTIONS]" + kEol, 0), 0u) << own;
    // If every command printed the whole help, the comparisons above could still agree; this rules
    // that out.
    EXPECT_NE(own, whole);
  }
}

TEST(CliHelpTest, ACommandsHelpShowsTheOptionsThatChangeWhatItDoesAndThoseOfEveryCommand) {
  struct Case {
    std::string command;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  };
  // Each entry must be spelled as its line in the help begins, after two spaces and with a short
  // spelling first, as in "-q, --quiet". Entries that must be absent leave out the value's name,
  // so they match whatever value the line would show.
  const Case cases[] = {
      {"list", {"--roms DIR"}, {"--emulator", "--vars", "--[no-]number", "--jobs", "--[no-]pad"}},
      {"menu", {"--vars FILE", "--[no-]number", "--[no-]small", "--jobs N"}, {"--emulator", "--out", "--[no-]pad"}},
      {"check", {"--vars FILE", "--jobs N"}, {"--[no-]number", "--out", "--emulator"}},
      {"make",
       {"--emulator FILE", "--out FILE", "--splash FILE", "--[no-]use-splash", "--[no-]pad", "--[no-]clean"},
       {}},
      {"size", {"--emulator FILE", "--[no-]pad", "--[no-]use-splash"}, {"--out", "--vars", "--jobs", "--[no-]number"}},
  };
  const std::vector<std::string> every = {"--ini FILE", "--log FILE", "--save",   "-q, --quiet", "--[no-]progress",
                                          "--json",     "-h, --help", "-V, --version"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string help = fixtures::run_cli({c.command, "--help"}).out;
    for (const std::string& o : c.shown) EXPECT_TRUE(has_line_starting(help, "  " + o)) << o;
    for (const std::string& o : every) EXPECT_TRUE(has_line_starting(help, "  " + o)) << o;
    for (const std::string& o : c.not_shown) EXPECT_FALSE(has_line_starting(help, "  " + o)) << o;
    // Exit statuses are listed in the help like options, two spaces in. Comparing two booleans
    // demands the line for check and forbids it for the other commands.
    EXPECT_EQ(has_line_starting(help, "  3 "), c.command == "check") << "only check exits with 3";
  }
}

TEST(CliHelpTest, VersionWithEitherSpellingAndAfterACommand) {
  // The last two cases ask after a command, one of them behind another option, and must still
  // print just the version.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"-V"}, {"make", "-V"}, {"list", "--rom", "x", "--version"}}) {
    const auto r = fixtures::run_cli(args);
    EXPECT_EQ(r.status, 0) << args[0];
    // The two literals are joined by the compiler before the + is applied, which makes the version
    // part of one string.
    EXPECT_EQ(r.out, "tolvmm " TOLVMM_VERSION + kEol);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
