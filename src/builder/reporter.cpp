// The changes a run makes to its own copy of the settings, and the problems it meets, each one reported.
#include "builder/reporter.h"

#include "platform/command_line.h"
#include "platform/error_text.h"

namespace tolvmm {

void change_switch(Settings& run_settings, bool Settings::*field, bool on, Reporter& reporter) {
  if (run_settings.*field == on) return;
  run_settings.*field = on;
  SettingChange change;
  change.switch_field = field;
  change.on = on;
  reporter.report(SettingChanged{change});
}

// A folder is named as a user types it: the ROM folder's final separator is the run's own.
std::string path_as_shown(const std::string& path) { return platform::message_path(path); }

void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path, int error) {
  report_problem(reporter, kind, what, path, error == 0 ? std::string(kNotRegular) : platform::error_text(error));
}

namespace {

std::string what_path_reason(const Problem& problem) {
  return problem.what + " " + problem.path + ": " + problem.reason;
}

void report(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path, const std::string& reason,
            ProblemLine line_of) {
  Problem problem;
  problem.kind = kind;
  problem.what = what;
  problem.path = path_as_shown(path);
  problem.reason = reason;
  problem.line = line_of(problem);
  reporter.report(ProblemMet{problem});
}

}  // namespace

void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path,
                    const std::string& reason) {
  report(reporter, kind, what, path, reason, what_path_reason);
}

void report_failure(Reporter& reporter, const char* what, const std::string& path, const std::string& reason,
                    ProblemLine line_of) {
  report(reporter, ProblemKind::Failure, what, path, reason, line_of);
}

}  // namespace tolvmm
