// tolvmm --help against what documents it: the README's usage block says the same, and every option it names is in
// the manual page and in the bash completion.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/fixtures.h"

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

std::set<std::string> options_in(const std::string& text) {
  static const std::regex option(R"((^|[ ,(])(--[a-z][a-z-]*|-[qh])\b)");
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) found.insert((*i)[2]);
  return found;
}

TEST(CliUsageTest, TheReadmeShowsWhatHelpPrints) {
  const auto r = fixtures::run_cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(fenced_block_after(fixtures::read_text(kSource + "/README.md"), "## Running `tolvmm`"), r.out);
}

TEST(CliUsageTest, EveryOptionOfHelpIsInTheManualPageAndTheCompletion) {
  const std::string help = fixtures::run_cli({"--help"}).out;
  const std::set<std::string> options = options_in(help);
  // 6 with a value, 7 pairs of switches, --cart-size, --split, --jobs, --log, --save, -q, --quiet, --progress,
  // --no-progress, --json, -h, --help, --version.
  ASSERT_EQ(options.size(), 33u) << help;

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

}  // namespace
