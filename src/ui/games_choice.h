// What both windows do around their Games list: the run that builds it, the file it saves, and the actions over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/events.h"
#include "builder/reporter.h"
#include "builder/run_action.h"
#include "settings/settings.h"
#include "ui/games_list.h"

namespace tolvmm::ui {

// An action of the window's buttons: over the games file at games_path when there is one (read whole first, so that
// the log's first line names it; one that cannot be read ends the run with "Unable to read the games file PATH:
// REASON"), else over the whole ROM folder. False as run_action.
bool run_window_action(Action action, const Settings& settings, Reporter& reporter, RunOptions options,
                       const std::string& games_path);

// The run that builds the Games list: List Menu over the whole ROM folder (the games file left aside, so that every
// game can be put back), its lines going to reporter and its prepared games into games. On the run's thread.
void gather_menu_games(const Settings& settings, Reporter& reporter, const RunOptions& options,
                       std::vector<GameFacts>& games);

// The list over the games a run gathered, with the games file at games_path (when there is one it can read) laid over
// it: its games first, in its order, with its titles, the others out.
GamesList games_list_over(const std::vector<GameFacts>& games, const std::string& games_path);

// The menu ROM's bytes before its games: the emulator image, and the splash picture when it is used (0 for a file that
// cannot be measured).
std::uint64_t menu_base_bytes(const Settings& settings, const std::string& settings_file);

enum class GamesFileSaved { Saved, Refused, Failed };

// Save of the Games list: the games file of the rows that are in written whole at path, never over an input of the
// run. Refused: message is "Not saving the games file to PATH: it is ROLE" and nothing was written; Failed: "Unable to
// save the games file PATH: REASON", and what was at path is as it was.
GamesFileSaved save_games_list(const GamesList& list, const std::string& path, const Settings& settings,
                               const std::string& settings_file, std::string& message);

// The key of the games file's path in the window's own settings file (never tolvmmw.ini).
inline constexpr const char* kGamesFileKey = "games/file";

}  // namespace tolvmm::ui
