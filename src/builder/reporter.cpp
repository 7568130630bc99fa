// The changes a run makes to its own copy of the settings, and the problems it meets, each one reported.
#include "builder/reporter.h"

#include "platform/command_line.h"
#include "platform/error_text.h"
#include "platform/path_rules.h"

namespace tolvmm {

void change_switch(Settings& run_settings, bool Settings::*field, bool on, Reporter& reporter) {
  if (run_settings.*field == on) return;
  run_settings.*field = on;
  SettingChange change;
  change.switch_field = field;
  change.on = on;
  reporter.report(SettingChanged{change});
}

std::string path_as_shown(const std::string& path) {
  std::string shown = platform::absolute_path(path);
  // A folder is named as a user types it: the ROM folder's final separator is the run's own.
  while (shown.size() > 1 && shown.back() == platform::kPathSeparator && shown[shown.size() - 2] != ':')
    shown.pop_back();
  return shown;
}

void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path, int error) {
  report_problem(reporter, kind, what, path, error == 0 ? std::string(kNotRegular) : platform::error_text(error));
}

void report_problem(Reporter& reporter, ProblemKind kind, const char* what, const std::string& path,
                    const std::string& reason) {
  Problem problem;
  problem.kind = kind;
  problem.what = what;
  problem.path = path_as_shown(path);
  problem.reason = reason;
  reporter.report(ProblemMet{problem});
}

}  // namespace tolvmm
