// The ROM folder: its canonical form, the game names found in it, and their order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"
#include "settings/settings.h"

// At most this many names are collected from a folder; the rest are ignored.

namespace tolvmm {

inline constexpr std::size_t kMaxNames = 4096;

// The folder gets its final separator when it lacks one (an empty one becomes the separator alone); true when it
// changed.
bool add_final_separator(std::string& folder);
// The same for rompath of the run's own copy of the settings, the change reported.
void normalise_rompath(Settings& settings, Reporter& reporter);

// The part of a name from its last "." on, compared with ext without regard to case (A to Z only).
bool has_extension(std::string_view name, std::string_view ext);

// The names of the folder's games (.nes and .zip, by the last dot), at most kMaxNames of them, in listing order, and
// when asked, the length the listing gives for each. False when the folder cannot be listed.
bool collect_names(const std::string& rompath, std::vector<std::string>& names,
                   std::vector<std::uint64_t>* lengths = nullptr);

// Byte order after folding A to Z onto a to z; <0, 0 or >0.
int compare_names(std::string_view a, std::string_view b);

// Ascending by compare_names, with the exchange sort that fixes where names that compare equal end up.
void sort_names(std::vector<std::string>& names);

}  // namespace tolvmm
