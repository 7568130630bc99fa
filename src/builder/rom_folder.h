// The ROM folder: its canonical form, the game names found in it, and their order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"
#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm {

// A menu holds at most this many games; of a folder with more, the first this many by name are taken.
inline constexpr std::size_t kMaxNames = 4096;

// The folder gets its final separator when it lacks one (an empty one becomes the separator alone); true when it
// changed.
bool add_final_separator(std::string& folder);
// The same for rompath of the run's own copy of the settings, the change reported.
void normalise_rompath(Settings& settings, Reporter& reporter);

// The part of a name from its last "." on, compared with ext without regard to case (A to Z only).
bool has_extension(std::string_view name, std::string_view ext);

// Every name of the folder's games (.nes and .zip, by the last dot), in the order the system lists them; false when
// the folder cannot be listed.
bool list_game_names(const std::string& rompath, std::vector<std::string>& names);

// The names of the folder's games (.nes and .zip, by the last dot), sorted by sort_names. Of more than kMaxNames, the
// first kMaxNames by compare_names are kept (among names that compare equal, the first listed); left_out receives how
// many were not. False when the folder cannot be listed.
bool collect_names(const std::string& rompath, std::vector<std::string>& names, std::size_t& left_out);

// Tells the log how many games the folder scan left out, when it left out any.
void report_left_out(std::size_t left_out, LogSink& log);

// Byte order after folding A to Z onto a to z; <0, 0 or >0.
int compare_names(std::string_view a, std::string_view b);

// Ascending by compare_names, with the exchange sort that fixes where names that compare equal end up.
void sort_names(std::vector<std::string>& names);

}  // namespace tolvmm
