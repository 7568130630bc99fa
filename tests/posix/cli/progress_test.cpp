// tolvmm's progress line: on standard error when that is a terminal (a pseudo-terminal opened by the test), redrawn in
// place; nothing through a pipe or with -q; --progress and --no-progress override. And the line itself.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "support/fixtures.h"

extern char** environ;

namespace {

// Runs tolvmm with standard error on a new pseudo-terminal and standard output into a pipe, or onto the same terminal
// (then out stays empty); what each received.
fixtures::CliResult run_with_terminal_stderr(const std::vector<std::string>& args, bool stdout_too = false) {
  fixtures::CliResult result;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  int out[2];
  if (slave < 0 || ::pipe(out) != 0) return result;

  std::vector<std::string> argv_text = {TOLVMM_CLI_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, stdout_too ? slave : out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, slave, 2);
  ::posix_spawn_file_actions_addclose(&actions, out[0]);
  ::posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(slave);
  if (spawned != 0) return result;

  // Both read until they end: the terminal's side reports an error once the program has closed its end.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {master, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open_ends = 2;
  while (open_ends > 0) {
    if (::poll(fds, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_ends;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// What a terminal shows after the bytes: carriage return, backspace and line feed move the cursor, the rest overwrites.
std::vector<std::string> rendered(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\b') {
      if (column > 0) --column;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roms = dir.file("roms");
    fixtures::make_dir(roms);
    for (const char* name : {"Alpha Long.nes", "Bravo.nes", "Charlie.nes"})
      fixtures::write_file(roms + "/" + name, fixtures::make_ines(0, 1, 0, 7));
    // The defaults, and no line about a missing settings file.
    fixtures::write_text(dir.file("empty.ini"), "");
  }
  std::vector<std::string> args(std::vector<std::string> extra) const {
    std::vector<std::string> a = {"list", "--ini", dir.file("empty.ini"), "--roms", roms};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  fixtures::TempDir dir;
  std::string roms;
};

// The three lines, each drawn from the start of the line (a shorter one blanking what the longer one before left),
// then the last one blanked out.
const std::string kDrawn = "\r[1/3] Alpha Long.nes\r[2/3] Bravo.nes     \b\b\b\b\b\r[3/3] Charlie.nes\r" +
                           std::string(17, ' ') + "\r";

TEST_F(ProgressTest, ATerminalSeesTheLineRedrawnInPlaceAndAPipeSeesNone) {
  const struct {
    const char* name;
    bool terminal;
    std::vector<std::string> extra;
    bool shown;
  } cases[] = {
      {"terminal", true, {}, true},
      {"terminal with -q", true, {"-q"}, false},
      {"terminal with --no-progress", true, {"--no-progress"}, false},
      {"terminal, --no-progress then --progress", true, {"--no-progress", "--progress"}, true},
      {"pipe", false, {}, false},
      {"pipe with --progress", false, {"--progress"}, true},
      {"pipe with -q --progress", false, {"-q", "--progress"}, true},
  };
  const std::string log_lines = "Alpha Long.nes\nBravo.nes\nCharlie.nes\nDone!\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::CliResult r = c.terminal ? run_with_terminal_stderr(args(c.extra)) : fixtures::run_cli(args(c.extra));
    EXPECT_EQ(r.status, 0) << r.err;
    // The log goes to standard output as ever, whole.
    const bool quiet = std::find(c.extra.begin(), c.extra.end(), "-q") != c.extra.end();
    EXPECT_EQ(r.out.find(log_lines) != std::string::npos, !quiet) << r.out;
    EXPECT_EQ(r.err, c.shown ? kDrawn : "");
  }
}

TEST_F(ProgressTest, OnATerminalThatShowsTheLogTooTheLogReadsAsWithoutTheLine) {
  const fixtures::CliResult r = run_with_terminal_stderr(args({}), true);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("[2/3] Bravo.nes"), std::string::npos) << "no progress line was drawn";
  const std::vector<std::string> screen = rendered(r.err);
  const std::vector<std::string> log = {"Listing roms in " + roms + "...........",
                                        "Alpha Long.nes",
                                        "Bravo.nes",
                                        "Charlie.nes",
                                        "Done!",
                                        ""};
  EXPECT_EQ(screen, log);
}

TEST(ProgressLineTest, PlaceRightAlignedNameCutToTheColumnsAndNeverMidCharacter) {
  const struct {
    std::size_t place, total;
    std::string name;
    std::size_t width;
    std::string text;
  } cases[] = {
      {812, 4096, "Mario.nes", 79, "[ 812/4096] Mario.nes"},
      {7, 4096, "Mario.nes", 79, "[   7/4096] Mario.nes"},
      {1, 1, "a.nes", 79, "[1/1] a.nes"},
      {3, 10, "a long name for a narrow terminal.nes", 20, "[ 3/10] a long name "},
      // "é" is two bytes: a cut that would split it leaves it out whole.
      {1, 1, "abcd\xC3\xA9.nes", 11, "[1/1] abcd"},
      {1, 1, "line\nbreak\t.nes", 79, "[1/1] line?break?.nes"},
  };
  for (const auto& c : cases) EXPECT_EQ(tolvmm::ProgressLine::format(c.place, c.total, c.name, c.width), c.text) << c.name;
}

}  // namespace
