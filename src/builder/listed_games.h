// The games a run takes when a games file names them: the listed ones the folder holds, in the file's order.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/games_file.h"
#include "platform/log_sink.h"

namespace tolvmm {

// The games of listed that folder_games holds, in listed's order, into names, and the title each was listed with
// into titles (only those given, not empty). A listed name the folder does not hold is logged ("NAME is not in the
// ROM folder, skipping") and passed over; a name listed again is logged and taken once, with its first title. Of more
// than kMaxNames, the first kMaxNames are kept and left_out receives how many were not.
void choose_listed_games(const std::vector<ListedGame>& listed, const std::vector<std::string>& folder_games,
                         std::vector<std::string>& names, std::unordered_map<std::string, std::string>& titles,
                         std::size_t& left_out, LogSink& log);

}  // namespace tolvmm
