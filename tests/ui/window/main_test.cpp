// tolvmmw run as a program without a display: its own options answer, and otherwise it says in one line what it needs.
#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"
#include "version.h"

namespace {

// Runs the window program as a separate process with no value for the variables that choose a
// display, then checks its exit status and both output streams. Its own options must succeed and
// leave standard error empty; a start without options must fail with status 1 and explain itself
// there.
const fixtures::EnvironmentChanges kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};

TEST(WindowProgramTest, AnswersItsOwnOptionsWithoutADisplay) {
  struct Case {
    std::vector<std::string> args;
    std::string out_start;
  };
  const Case cases[] = {
      {{"--version"}, std::string("tolvmmw ") + TOLVMM_VERSION + "\n"},
      {{"--help"}, "Usage: tolvmmw [-h | --help | --version] [Qt options]\n"},
      {{"-h"}, "Usage: tolvmmw [-h | --help | --version] [Qt options]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = fixtures::run_program(TOLVMMW_PATH, c.args, kNoDisplay);
    EXPECT_EQ(r.status, 0);
    // A search from position 0 with rfind matches at the start alone, so the help may go on after
    // its usage line.
    EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(WindowProgramTest, WithoutAGraphicalSessionSaysSoInOneLine) {
  fixtures::TempDir dir;
  auto env = kNoDisplay;
  env["XDG_CONFIG_HOME"] = dir.path();
  const auto r = fixtures::run_program(TOLVMMW_PATH, {}, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tolvmmw: needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); tolvmm runs the same "
            "actions without one\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
