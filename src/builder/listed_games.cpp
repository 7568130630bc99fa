// Choosing the games of a games file among those of the ROM folder.
#include "builder/listed_games.h"

#include <cinttypes>
#include <cstdint>
#include <unordered_set>

#include "builder/rom_folder.h"

namespace tolvmm {

namespace {

constexpr const char* kNotInFolder = "%s is not in the ROM folder, skipping\r\n";
constexpr const char* kListedAgain = "%s is listed again on line %" PRIu64 ", taken once\r\n";

}  // namespace

void choose_listed_games(const std::vector<ListedGame>& listed, const std::vector<std::string>& folder_games,
                         std::vector<std::string>& names, std::unordered_map<std::string, std::string>& titles,
                         std::size_t& left_out, LogSink& log) {
  names.clear();
  titles.clear();
  left_out = 0;
  // Names are matched byte for byte, as the folder spells them.
  const std::unordered_set<std::string> in_folder(folder_games.begin(), folder_games.end());
  std::unordered_set<std::string> taken;
  for (const ListedGame& game : listed) {
    if (in_folder.count(game.file) == 0) {
      log_message(log, kNotInFolder, game.file.c_str());
      continue;
    }
    if (!taken.insert(game.file).second) {
      log_message(log, kListedAgain, game.file.c_str(), static_cast<std::uint64_t>(game.line));
      continue;
    }
    if (names.size() == kMaxNames) {
      ++left_out;
      continue;
    }
    names.push_back(game.file);
    if (!game.title.empty()) titles.emplace(game.file, game.title);
  }
}

}  // namespace tolvmm
