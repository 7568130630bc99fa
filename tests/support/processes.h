// Test fixtures: runs of the built tolvmm, of a shell, and of code in a child process.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// Runs a command line through /bin/sh (cmd.exe on Windows); returns the exit status (-1 when it did not exit), stdout
// in out.
int run_shell(const std::string& command, std::string* out = nullptr);

// Runs the built tolvmm with the arguments (each one argument, no shell); collects stdout and stderr.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};
CliResult run_cli(const std::vector<std::string>& args);

// How each line that tolvmm prints ends: its standard output and error are text streams, CR LF on Windows.
#ifdef _WIN32
inline const std::string kEol = "\r\n";
#else
inline const std::string kEol = "\n";
#endif

#ifdef _WIN32
// Runs any program the same way.
CliResult run_program(const std::string& program, const std::vector<std::string>& args);
#else
// Variables to set in a child's environment over the test's own; a value of nullopt removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
// Runs any program the same way, with the environment changed, in folder when one is given (else in the test's own).
CliResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const EnvironmentChanges& changes = {}, const std::string& folder = {});
#endif

// Runs body in a child process of this one (POSIX systems), where limits and signals can be set without touching the
// test: body runs with a fresh reporter, its result is the child's exit status, and the log text the reporter holds
// at the end comes back. A child still running after seconds is ended by an alarm, so that a body that blocks fails the test
// instead of hanging it.
struct ChildResult {
  bool exited = false;  // ended by itself; status is then its exit status
  int status = -1;
  bool hung = false;  // ended by the alarm
  std::string log;
};
class RecordingReporter;
ChildResult run_in_child(const std::function<int(RecordingReporter& reporter)>& body, unsigned seconds = 60);

// Runs task in a child process that, when this one runs as root, first becomes user and group 65534, so that a
// file's permissions hold for it as it would for a user; returns what task returned (POSIX systems). What task
// uses must be open to others, its folders included.
std::string run_unprivileged(const std::function<std::string()>& task);

// text as one word of a POSIX shell's command line: in single quotes, each quote in it written '\''.
std::string shell_word(const std::string& text);

}  // namespace fixtures
