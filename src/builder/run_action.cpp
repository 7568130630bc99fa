// Each action's pass, and the run of one: the frame, then RunEnded.
#include "builder/run_action.h"

#include <memory>

#include "builder/bad_rom_check.h"
#include "builder/game_pool.h"
#include "builder/list_pass.h"
#include "builder/menu_pass.h"
#include "builder/run_pass.h"
#include "builder/size_pass.h"

namespace tolvmm {

namespace {

// The one place an action becomes a pass: a new action is a case here (the compiler asks for it) and a pass of its
// own.
std::unique_ptr<RunPass> pass_for(Action action) {
  switch (action) {
    case Action::ListRoms:
      return std::make_unique<ListPass>();
    case Action::ListMenu:
      return std::make_unique<MenuPass>(MenuPass::Output::Log);
    case Action::CheckBad:
      return std::make_unique<CheckPass>();
    case Action::MakeRom:
      return std::make_unique<MenuPass>(MenuPass::Output::Rom);
    case Action::CheckSize:
      return std::make_unique<SizePass>();
  }
  return nullptr;
}

}  // namespace

bool run_action(Action action, const Settings& settings, Reporter& reporter, const RunOptions& options) {
  Run run{settings, reporter, resolve_inputs(settings, options.settings_file), {},
          options.jobs == 0 ? default_jobs() : options.jobs, options.cart};
  run.games = options.games;
  run.games_path = options.games_path;
  run.games_per_worker = options.games_per_worker;
  const std::unique_ptr<RunPass> pass = pass_for(action);
  const bool ok = pass != nullptr && run_pass(run, *pass);
  if (options.listing != nullptr) *options.listing = std::move(run.listing);
  reporter.report(RunEnded{ok});
  return ok;
}

}  // namespace tolvmm
