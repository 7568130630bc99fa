// Interrupt cleanup: a signal removes the named temporary file being written and ends the program as installed.
#include "platform/interrupt_cleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_open.h"
#include "support/fixtures.h"

using namespace tolvmm;

namespace {

using platform::InterruptEnd;

// In the child of a death test: a replacement of menu.gba is written when the signal comes; while interrupts are
// held, the program carries on and leaves a mark, and is only interrupted once they are let go.
void interrupted_write(const std::string& folder, InterruptEnd end, int signal, bool held) {
  platform::install_interrupt_cleanup(end);
  platform::Replacement file;
  if (!platform::open_replacement(folder + "/menu.gba", file, platform::ReplacementName::Named)) std::_Exit(3);
  std::fputs("new", file.out);
  std::fflush(file.out);
  if (held) {
    const platform::InterruptsHeld hold;
    std::raise(signal);
    fixtures::write_text(folder + "/mark", "carried on");
  } else {
    std::raise(signal);
  }
  std::_Exit(4);
}

TEST(InterruptCleanupDeathTest, ASignalRemovesTheNamedTemporaryFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    int signal;
    InterruptEnd end;
    bool held;
  };
  const Case cases[] = {
      {SIGINT, InterruptEnd::ExitStatus, false}, {SIGTERM, InterruptEnd::ExitStatus, false},
      {SIGHUP, InterruptEnd::ExitStatus, false}, {SIGTERM, InterruptEnd::ExitStatus, true},
      {SIGINT, InterruptEnd::Signal, false},     {SIGTERM, InterruptEnd::Signal, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.end == InterruptEnd::Signal ? " killed" : " exit") +
                 (c.held ? " held" : ""));
    fixtures::TempDir dir;
    fixtures::write_text(dir.file("menu.gba"), "old");
    if (c.end == InterruptEnd::ExitStatus) {
      EXPECT_EXIT(interrupted_write(dir.path(), c.end, c.signal, c.held), ::testing::ExitedWithCode(128 + c.signal),
                  "");
    } else {
      EXPECT_EXIT(interrupted_write(dir.path(), c.end, c.signal, c.held), ::testing::KilledBySignal(c.signal), "");
    }
    std::vector<std::string> expected{"menu.gba"};
    if (c.held) expected.insert(expected.begin(), "mark");
    EXPECT_EQ(fixtures::list_names(dir.path()), expected);
    EXPECT_EQ(fixtures::read_text(dir.file("menu.gba")), "old");
  }
}

}  // namespace
