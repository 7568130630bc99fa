// The Games list's run, its saved file and the actions over it, as both windows have them.
#include "ui/games_choice.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "builder/games_file.h"
#include "builder/prepared_games.h"
#include "builder/same_file.h"
#include "platform/error_text.h"
#include "platform/log_sink.h"
#include "platform/whole_file.h"
#include "settings/run_inputs.h"

namespace tolvmm::ui {

namespace {

// The file's length, 0 when it has none to give.
std::uint64_t length_of(const std::string& path) {
  // The error_code overload reports a missing file through ec instead of throwing. Its return
  // value is then the largest unsigned number, which would swamp a total, hence the 0. Going
  // through u8string makes the path read as UTF-8 whatever the system's narrow encoding.
  std::error_code ec;
  const auto length = std::filesystem::file_size(std::u8string(path.begin(), path.end()), ec);
  return ec ? 0 : static_cast<std::uint64_t>(length);
}

}  // namespace

bool run_window_action(Action action, const Settings& settings, Reporter& reporter, RunOptions options,
                       const std::string& games_path) {
  std::vector<ListedGame> listed;
  if (!games_path.empty()) {
    std::string reason;
    if (!read_games_file(games_path, listed, reason)) {
      log_message(reporter, "Unable to read the games file %s: %s\r\n", games_path.c_str(), reason.c_str());
      // run_action is not reached on this path, so the end of the run is reported here.
      reporter.report(RunEnded{false});
      return false;
    }
    // options only points at listed, which lives in this frame and so outlasts the call to
    // run_action below.
    options.games = &listed;
    options.games_path = games_path;
  }
  return run_action(action, settings, reporter, options);
}

void gather_menu_games(const Settings& settings, Reporter& reporter, const RunOptions& options,
                       std::vector<GameFacts>& games) {
  PreparedGames gathered(reporter);
  RunOptions whole_folder = options;
  whole_folder.games = nullptr;
  whole_folder.games_path.clear();
  // The result is not looked at: after a failed or cancelled run, games receives whatever was
  // gathered up to then, replacing its former content.
  run_action(Action::ListMenu, settings, gathered, whole_folder);
  games = gathered.games();
}

GamesList games_list_over(const std::vector<GameFacts>& games, const std::string& games_path) {
  GamesList list(games);
  std::vector<ListedGame> listed;
  std::string reason;
  // The reason is dropped here: with an unreadable file the list stays as the run gave it, in run
  // order with every row in.
  if (!games_path.empty() && read_games_file(games_path, listed, reason)) list.apply(listed);
  return list;
}

std::uint64_t menu_base_bytes(const Settings& settings, const std::string& settings_file) {
  const RunInputs files = resolve_inputs(settings, settings_file);
  return length_of(files.emulator) + (settings.usesplash ? length_of(files.splash) : 0);
}

GamesFileSaved save_games_list(const GamesList& list, const std::string& path, const Settings& settings,
                               const std::string& settings_file, std::string& message) {
  // The check comes before the write, because writing over an input of the run would destroy it.
  const char* role = same_file_role(path, log_guarded_files(resolve_inputs(settings, settings_file), settings.rompath));
  if (role != nullptr) {
    message = "Not saving the games file to " + path + ": it is " + role;
    return GamesFileSaved::Refused;
  }
  // Cleared first so that a value left by an earlier call can't pass for this failure's reason; if
  // the write fails without setting errno, EIO stands in.
  errno = 0;
  if (!platform::write_whole_file(path, games_file_text(list.games_file()), platform::FileText::bytes)) {
    const int error = errno != 0 ? errno : EIO;
    message = "Unable to save the games file " + path + ": " + platform::error_text(error);
    return GamesFileSaved::Failed;
  }
  message.clear();
  return GamesFileSaved::Saved;
}

}  // namespace tolvmm::ui
