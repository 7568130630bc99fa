// tolvmm --help against what documents it: the README's usage block says the same, every option it names is in the
// manual page and in the bash completion, and the manual page reads on 80 columns.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/fixtures.h"
#include "support/help_options.h"

namespace {

const std::string kSource = TOLVMM_SOURCE_DIR;

// The first fenced block after the heading.
std::string fenced_block_after(const std::string& text, const std::string& heading) {
  const std::size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return "(no heading " + heading + ")";
  const std::size_t open = text.find("\n```", at);
  const std::size_t start = text.find('\n', open + 1) + 1;
  const std::size_t close = text.find("\n```", start);
  if (open == std::string::npos || close == std::string::npos) return "(no fenced block)";
  return text.substr(start, close + 1 - start);
}

using fixtures::options_in;

TEST(CliUsageTest, TheReadmeShowsWhatHelpPrints) {
  const auto r = fixtures::run_cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(fenced_block_after(fixtures::read_text(kSource + "/README.md"), "## Running `tolvmm`"), r.out);
}

TEST(CliUsageTest, EveryOptionOfHelpIsInTheManualPageAndTheCompletion) {
  const std::string help = fixtures::run_cli({"--help"}).out;
  const std::set<std::string> options = options_in(help);
  // 8 with a value, 7 pairs of switches, --cart-size, --split, --jobs, --log, --save, -q, --quiet, --progress,
  // --no-progress, --json, -h, --help, -V, --version.
  ASSERT_EQ(options.size(), 36u) << help;

  // roff spells each "-" of an option "\-".
  std::string page = fixtures::read_text(kSource + "/doc/tolvmm.1.in");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const std::set<std::string> in_page = options_in(page);
  const std::string completion = fixtures::read_text(kSource + "/completion/tolvmm.bash");
  const std::set<std::string> in_completion = options_in(completion);
  for (const std::string& o : options) {
    EXPECT_EQ(in_page.count(o), 1u) << o << " is not in the manual page";
    EXPECT_EQ(in_completion.count(o), 1u) << o << " is not in the completion";
  }
  for (const std::string& o : in_completion) EXPECT_EQ(options.count(o), 1u) << o << " completes but is not in --help";
}

TEST(CliUsageTest, TheManualPageReadsOnEightyColumns) {
  if (fixtures::run_shell("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man on this machine";
  fixtures::TempDir dir;
  std::string out;
  // man -l formats the page's source as installed (the version left unfilled changes no width); only its warnings
  // reach the file.
  const int status = fixtures::run_shell("MANWIDTH=80 MANPAGER=cat LC_ALL=C.UTF-8 man -l " +
                                             fixtures::shell_word(kSource + "/doc/tolvmm.1.in") + " 2>" +
                                             fixtures::shell_word(dir.file("warnings")),
                                         &out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("SETTINGS FILE"), std::string::npos) << out;
  EXPECT_EQ(fixtures::read_text(dir.file("warnings")), "");
}

}  // namespace
