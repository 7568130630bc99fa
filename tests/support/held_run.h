// A run of the built tolvmm held in its middle, for tests that signal or kill it there (POSIX systems).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fixtures {

// Starts tolvmm with the arguments, its log going to a pipe of one page, and reads the log until marker has been
// printed (nothing, for an empty marker). The test then stops reading: a run whose log has more than a page left to
// print cannot end, so it is held between that point and its end until the test signals it.
class HeldRun {
 public:
  HeldRun(const std::vector<std::string>& args, const std::string& marker);
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // Sends the signal and waits for the program to end; the raw wait status.
  int signal_and_wait(int signal);
  // Sends the signal, then reads the rest of the log (into printed) so that the program can go on to its end, and
  // waits for that; the raw wait status.
  int signal_and_read(int signal, std::string& printed);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace fixtures
