// The run frame: start, folder scan and sort, the walk over the names, and the end or abort of a run.
#include "builder/run_builder.h"

#include "builder/menu_pass.h"
#include "builder/rom_folder.h"
#include "database/bad_rom_check.h"
#include "ui/log.h"

namespace {

constexpr const char* kListing = "Listing roms in %s...........\r\n";
constexpr const char* kUnableToRead = "Unable to read files in dir!\r\n";
constexpr const char* kNoRoms = "No roms found in dir\r\n";
constexpr const char* kDone = "Done!\r\n";

// What a mode plugs into the frame; an empty step does nothing and lets the run go on.
struct ModeSteps {
  bool (*start)(RunState&) = nullptr;
  bool (*before_walk)(RunState&) = nullptr;
  bool (*per_rom)(RunState&, const std::string&) = nullptr;
  bool (*end)(RunState&) = nullptr;
  void (*abort)(RunState&) = nullptr;
};

bool list_start(RunState& run) {
  log_message(kListing, run.settings.rompath.c_str());
  return true;
}

bool list_rom(RunState&, const std::string& name) {
  log_message("%s\r\n", name.c_str());
  return true;
}

bool log_done(RunState&) {
  log_message(kDone);
  return true;
}

ModeSteps steps_of(RunMode mode) {
  switch (mode) {
    case RunMode::ListRoms:
      return {list_start, nullptr, list_rom, log_done, nullptr};
    case RunMode::ListMenu:
    case RunMode::MakeRom:
      return {menu_start, nullptr, menu_pass, menu_end, menu_abort};
    case RunMode::CheckBad:
      return {check_start, check_before_walk, check_rom, check_end, nullptr};
  }
  return {};
}

// Every mode but List Roms opens the variables list when a database switch is on.
bool uses_database(const RunState& run) {
  return run.mode != RunMode::ListRoms && (run.settings.lookupname || run.settings.usevars);
}

}  // namespace

bool run_builder(Settings& settings, RunMode mode, const std::string& settings_file) {
  RunState run(settings, mode);
  run.settings_file = settings_file;
  const ModeSteps steps = steps_of(mode);
  auto abort_run = [&] {
    close_list(run.vars);
    if (steps.abort) steps.abort(run);
    return false;
  };

  // Make Rom must know its games before it opens its output, which may be none of them: its folder is scanned before
  // the start step, but what the scan has to say is still logged after the start step's lines, as in every mode.
  const bool scan_first = mode == RunMode::MakeRom;
  bool listed = false;
  std::size_t left_out = 0;
  const auto scan = [&] {
    normalise_rompath(settings);
    listed = collect_names(settings.rompath, run.names, left_out);
  };
  if (scan_first) scan();
  if (steps.start && !steps.start(run)) return false;
  if (!scan_first) scan();

  if (!listed) {
    log_message(kUnableToRead);
    return abort_run();
  }
  report_left_out(left_out);
  if (run.names.empty()) log_message(kNoRoms);

  if (uses_database(run)) open_list(settings, run.vars);
  if (steps.before_walk && !steps.before_walk(run)) {
    close_list(run.vars);
    return false;
  }

  for (run.index = 0; run.index < run.names.size(); ++run.index) {
    if (steps.per_rom && !steps.per_rom(run, run.names[run.index])) return abort_run();
  }

  close_list(run.vars);
  return steps.end ? steps.end(run) : true;
}
