// The ROM folder: its canonical form, the game names found in it, and their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"
#include "platform/file_identity.h"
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

// A game of the ROM folder as its listing told it: its name, and its inode where the folder told a regular file (0 for
// a link, and on systems whose listings give none).
struct FolderGame {
  std::string name;
  std::uint64_t inode = 0;
};

// One listing of the ROM folder: every game in it (past a full menu's cap too) in the order the system lists them, and
// the folder's identity, whose volume with a game's inode is that game's identity, unless a file system is mounted on
// the game's name. A run lists its folder once and hands this to what guards its outputs.
struct FolderListing {
  std::string folder;  // as listed, with its final separator
  bool listed = false;
  bool folder_known = false;  // identity is the folder's
  platform::FileIdentity identity;
  std::vector<FolderGame> games;
};

// Lists the folder's games (.nes and .zip, by the last dot; folders, FIFOs, sockets and devices passed over, whose
// opening could block) into listing; false, with errno saying why, when the folder cannot be listed.
bool list_folder(const std::string& rompath, FolderListing& listing);

// The names of the listing's games, in its order.
void game_names(const FolderListing& listing, std::vector<std::string>& names);

// Every name of the folder's games (.nes and .zip, by the last dot), in the order the system lists them; false when
// the folder cannot be listed.
bool list_game_names(const std::string& rompath, std::vector<std::string>& names);

// The names a menu takes of names (listed in the system's order): of more than kMaxNames, the first kMaxNames by
// compare_names (among names that compare equal, the first listed), sorted by sort_names; left_out receives how many
// were not kept.
void keep_menu_names(std::vector<std::string>& names, std::size_t& left_out);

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
