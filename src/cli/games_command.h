// tolvmm games: the games file of the ROM folder as a run takes it, to standard output or a file.
#pragma once

#include <string>
#include <vector>

#include "builder/games_file.h"
#include "builder/events.h"
#include "builder/same_file.h"

namespace tolvmm {

// The games file lines of the games a run prepared: file name and title before numbering, in order.
std::vector<GameLine> games_file_lines(const std::vector<GameFacts>& games);

// Writes the games file text to standard output (to empty) or to the file to, which it replaces only once the new one
// is complete and never when it is one of inputs. False when it was not written, with the reason on standard error.
bool write_games_output(const std::string& to, const std::string& text, const std::vector<RoleFile>& inputs);

}  // namespace tolvmm
