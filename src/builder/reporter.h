// The reporter: where a run's events go, in order, and whether the run is to stop.
#pragma once

#include <string>
#include <string_view>

#include "builder/events.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm {

// A run reports each event (events.h) to the reporter its caller hands it, on the caller's thread, in the order things
// happen; a log message (from LogSink) is reported as a LogMessage with the exact log text. A reporter handles every
// kind with visit_event, so that a kind added to Event is one it has to handle before it compiles. A game opened ahead
// reports into a DeferredReport (deferred_report.h), which holds the events to be reported again at the game's turn.
class Reporter : public LogSink {
 public:
  virtual void report(const Event& event) = 0;
  // Asked between two games and between the chunks of a game being copied (from the run's thread, so an
  // implementation answers from an atomic flag): true stops the run there, as a failure would, with "Cancelled" as its
  // last log line; Make Rom then removes its temporary file and leaves an earlier ROM as it was.
  virtual bool cancelled() { return false; }
  void message(std::string_view text) final { report(LogMessage{std::string(text)}); }
};

// The reason for a problem that is not a system error: something is at the path, but it is no regular file.
inline constexpr const char* kNotRegular = "not a regular file";

// path made absolute as problems name it (platform::message_path): a folder without its final separator, without "."
// or doubled separators.
std::string path_as_shown(const std::string& path);

// Reports a problem with path made absolute (path_as_shown) and error (an errno value; 0 when what is at
// path is not a regular file) in the system's words.
void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path, int error);
// The same with a reason of the run's own, for a fault that is no system error.
void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path,
                    const std::string& reason);
// A failure of the run's own, whose line line_of makes from the problem (its path made absolute already).
using ProblemLine = std::string (*)(const Problem& problem);
void report_failure(Reporter& reporter, const char* what, const std::string& path, const std::string& reason,
                    ProblemLine line_of);

// The run's own copy of a switch set to on, and the change reported; nothing when it was so already.
void change_switch(Settings& run_settings, bool Settings::*field, bool on, Reporter& reporter);

}  // namespace tolvmm
