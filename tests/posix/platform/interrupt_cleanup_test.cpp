// Interrupt cleanup: a signal removes the named temporary file being written and ends the program as installed,
// until a replacement is in place; and a file-size limit makes a write fail instead of ending the program.
#include "platform/interrupt_cleanup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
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

// In the child of a death test: the new menu.gba is in place when the signal comes, which then changes nothing; the
// program carries on to its own end.
void signal_after_commit(const std::string& folder, int signal) {
  platform::install_interrupt_cleanup(InterruptEnd::ExitStatus);
  platform::Replacement file;
  if (!platform::open_replacement(folder + "/menu.gba", file, platform::ReplacementName::Named)) std::_Exit(3);
  std::fputs("new", file.out);
  if (!platform::commit_replacement(file)) std::_Exit(5);
  std::raise(signal);
  fixtures::write_text(folder + "/mark", "carried on");
  std::_Exit(0);
}

TEST(InterruptCleanupDeathTest, TheMoveIntoPlaceIsTheCommitPoint) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fixtures::TempDir dir;
    fixtures::write_text(dir.file("menu.gba"), "old");
    EXPECT_EXIT(signal_after_commit(dir.path(), signal), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fixtures::list_names(dir.path()), (std::vector<std::string>{"mark", "menu.gba"}));
    EXPECT_EQ(fixtures::read_text(dir.file("menu.gba")), "new");
  }
}

// In the child of a death test: a new menu.gba of a named temporary file is written past the file-size limit. The write
// fails with EFBIG instead of the signal ending the program, and the discard removes the part that was written.
void write_past_file_limit(const std::string& folder, InterruptEnd end) {
  platform::install_interrupt_cleanup(end);
  const rlimit limit{1024, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  platform::Replacement file;
  if (!platform::open_replacement(folder + "/menu.gba", file, platform::ReplacementName::Named)) std::_Exit(4);
  const std::string data(4096, 'n');
  const bool written = std::fwrite(data.data(), 1, data.size(), file.out) == data.size() && std::fflush(file.out) == 0;
  const int error = errno;
  if (written || error != EFBIG) std::_Exit(5);
  if (!platform::discard_replacement(file)) std::_Exit(6);
  std::_Exit(0);
}

TEST(InterruptCleanupDeathTest, AWritePastTheFileSizeLimitFailsAndTheNamedFileGoes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const InterruptEnd end : {InterruptEnd::ExitStatus, InterruptEnd::Signal}) {
    SCOPED_TRACE(end == InterruptEnd::Signal ? "window" : "command line");
    fixtures::TempDir dir;
    fixtures::write_text(dir.file("menu.gba"), "old");
    EXPECT_EXIT(write_past_file_limit(dir.path(), end), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fixtures::list_names(dir.path()), std::vector<std::string>{"menu.gba"});
    EXPECT_EQ(fixtures::read_text(dir.file("menu.gba")), "old");
  }
}

}  // namespace
