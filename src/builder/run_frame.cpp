// The run frame: the list opened, folder scan and sort, the walk over the names, and the end or abort of a run.
#include "builder/run_pass.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "builder/game_pool.h"
#include "builder/listed_games.h"
#include "builder/messages.h"
#include "builder/rom_folder.h"

namespace tolvmm {

namespace {

constexpr const char* kUnableToRead = "Unable to read files in dir!\r\n";
// The first line of a run that takes its games from a games file.
constexpr const char* kGamesFrom = "Games from the games file %s\r\n";

}  // namespace

void RunPass::folder_unreadable(Run& run) { log_message(run.reporter, kUnableToRead); }

void RunPass::folder_scanned(Run& run) {
  if (run.names.empty()) log_message(run.reporter, kNoRoms);
}

namespace {

// A run asked to stop says so and goes no further; true when it was asked.
bool stopped_on_request(Run& run) {
  if (!run.reporter.cancelled()) return false;
  log_message(run.reporter, kCancelled);
  run.reporter.report(RunCancelled{});
  return true;
}

// Whether the pass and the switches ask for the variables list.
bool wants_database(const Run& run, const RunPass& pass) {
  return pass.uses_database() && (run.settings.lookupname || run.settings.usevars);
}

// The variables list, when the pass and the switches ask for it, opened as soon as the start step has settled the
// switches, and its index started on threads of its own, so that it is built while the folder is scanned and the
// first games are read. Nothing is logged here: whether the list opened is told at its place in the log
// (open_database). True when it was tried.
// A list of several MiB read for a pass that only logs, on workers, waits for the scan instead (deferred): once the
// games are known, few enough of them are all opened first and only their CRCs are looked for (index_deferred).
bool open_database_early(Run& run, const RunPass& pass, VarsList& list, bool& deferred) {
  deferred = false;
  if (!wants_database(run, pass)) return false;
  if (!open_list_quietly(run.inputs.list, list, run.jobs)) return true;
  deferred = !pass.uses_images() && pass.opens_games() && run.jobs > 1 && worth_indexing_for(list);
  if (!deferred) start_index(list);
  return true;
}

// The index that open_database_early deferred: of the games' CRCs alone when the pool can open every game before the
// first is taken (reading the list while the games are read would only share the cores with them, and indexing all of
// a large list costs far more than a few hundred games take to read); else of the whole list, on threads of its own
// beside the walk. A list that is closed or was never opened is left alone.
void index_deferred(VarsList& list, GamePool* pool) {
  std::vector<std::uint32_t> crcs;
  bool every_game = false;
  try {
    every_game = pool != nullptr && pool->look_at_every_game([&crcs](const OpenedGame& game) {
      if (game.result == SourceResult::Opened) crcs.push_back(game.source.crc);
    });
  } catch (const std::bad_alloc&) {
    every_game = false;
  }
  if (every_game) {
    index_for(list, std::move(crcs));
  } else {
    start_index(list);
  }
}

// The pass told whether the variables list is open (tried by open_database_early), after the lines of the folder scan,
// as a list opened there would be; false when the pass will not walk (the list is closed again then).
bool open_database(Run& run, RunPass& pass, VarsList& list, bool tried) {
  bool list_open = false;
  bool list_failed = false;
  if (wants_database(run, pass)) {
    // The switches do not change between the start step and here; should they, the list is opened now.
    if (!tried) open_list_quietly(run.inputs.list, list, run.jobs);
    list_open = list.file != nullptr;
    if (!list_open) {
      log_list_not_found(run.reporter);
      // Check Bad cannot go on without the list: its before_walk tells so, and the list is its failure.
      list_failed = true;
      // The run goes on without the database; the window shows both switches off afterwards.
      change_switch(run.settings, &Settings::usevars, false, run.reporter);
      change_switch(run.settings, &Settings::lookupname, false, run.reporter);
    }
  }
  const bool walking = pass.before_walk(run, list_open);
  if (list_failed) {
    report_problem(run.reporter, walking ? ProblemKind::Warning : ProblemKind::Failure, kCannotOpenList,
                   run.inputs.list, list.error);
  }
  if (!walking) close_list(list);
  return walking;
}

// The games opened ahead, in order, by the pool's workers, for a pass that opens them; none for another.
std::unique_ptr<GamePool> open_games_ahead(const Run& run, const RunPass& pass) {
  if (!pass.opens_games()) return nullptr;
  PoolLimits limits;
  // A worker beyond the cores the process may run on reads nothing sooner, and each one takes from the budget: more
  // jobs than cores open the games on one worker per core.
  limits.workers = run.jobs > 1 ? std::min(run.jobs, default_jobs()) : 0;
  // For a few games, fewer workers: a worker for every games_per_worker games (at least one).
  const std::size_t per_worker = std::max<std::size_t>(run.games_per_worker, 1);
  const std::size_t wanted = std::max<std::size_t>((run.names.size() + per_worker - 1) / per_worker, 1);
  if (limits.workers > wanted) limits.workers = static_cast<unsigned>(wanted);
  limits.budget = budget_for(limits.workers);
  // A source holds its header and first chunk beside the image: they count too.
  limits.per_game = kHeaderKept + kChunkSize;
  limits.images_kept = pass.uses_images();
  return std::make_unique<GamePool>(
      run.names.size(), limits,
      [rompath = run.settings.rompath, &names = run.names](std::size_t index, const ReadAdmission& admit,
                                                           OpenedGame& game) {
        game.result = open_source(rompath, names[index], game.source, game.report, admit);
      });
}

// Each name at its turn, progress after each; false when a game failed or the run was asked to stop.
bool walk(Run& run, RunPass& pass, VarsList& list, GamePool* pool) {
  const std::vector<std::string>& names = run.names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (stopped_on_request(run)) return false;
    run.reporter.report(GameFound{names[i]});
    OpenedGame opened;
    const bool ok = (pool == nullptr || pool->take(opened)) && pass.game(run, list, names[i], opened);
    // The pass leaves the game's source here; its image buffer goes back to the pool for a later game.
    if (pool != nullptr) pool->give_back(std::move(opened.source.member));
    close_source(opened.source);
    if (!ok) {
      // A copy stopped between two chunks by the request has logged nothing of its own.
      stopped_on_request(run);
      return false;
    }
    run.reporter.report(Progress{i + 1, names.size(), pass.bytes_written()});
  }
  return !stopped_on_request(run);
}

// Closes the run's variables list on every way out of the frame, its index build (if still going) stopped first.
struct ListClosed {
  VarsList& list;
  ~ListClosed() { close_list(list); }
};

}  // namespace

bool run_pass(Run& run, RunPass& pass) {
  VarsList list;
  const ListClosed closed{list};
  bool listed = false;
  int list_error = 0;
  std::size_t left_out = 0;
  const auto scan = [&] {
    normalise_rompath(run.settings, run.reporter);
    listed = list_folder(run.settings.rompath, run.listing);
    list_error = errno;
    if (!listed) return;
    game_names(run.listing, run.games != nullptr ? run.folder_games : run.names);
    if (run.games == nullptr) keep_menu_names(run.names, left_out);
  };
  if (run.games != nullptr) log_message(run.reporter, kGamesFrom, run.games_path.c_str());
  if (pass.scans_first()) scan();
  if (!pass.start(run)) {
    // A start cut short by the request (the emulator image being copied) has discarded its output already.
    stopped_on_request(run);
    return false;
  }
  bool list_deferred = false;
  const bool list_tried = open_database_early(run, pass, list, list_deferred);
  if (!pass.scans_first()) scan();

  if (!listed) {
    pass.folder_unreadable(run);
    report_problem(run.reporter, ProblemKind::Failure, kCannotReadFolder, run.settings.rompath, list_error);
    pass.abort(run);
    return false;
  }
  if (run.games != nullptr)
    choose_listed_games(*run.games, run.folder_games, run.names, run.listed_titles, left_out, run.reporter);
  report_left_out(left_out, run.reporter);
  pass.folder_scanned(run);
  run.reporter.report(RunStarted{run.names.size(), left_out});

  if (!open_database(run, pass, list, list_tried)) return false;
  // Leaving the walk early discards the pool, closing whatever it opened ahead.
  std::unique_ptr<GamePool> pool = open_games_ahead(run, pass);
  if (list_deferred) index_deferred(list, pool.get());
  const bool walked = walk(run, pass, list, pool.get());
  pool.reset();
  close_list(list);
  if (!walked) {
    pass.abort(run);
    return false;
  }
  return pass.end(run);
}

}  // namespace tolvmm
