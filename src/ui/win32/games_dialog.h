// The Games list as a native modal dialog: the menu's games in a virtual list view, each in or out, retitled and
// reordered, saved as a games file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "builder/cartridge.h"
#include "ui/games_choice.h"
#include "ui/games_list.h"

namespace tolvmm::win32 {

// The dialog's controls. Close is IDCANCEL, which Escape presses too.
inline constexpr int kGamesFilterLabelId = 1101;
inline constexpr int kGamesFilterId = 1102;
inline constexpr int kGamesListId = 1103;
inline constexpr int kGamesTotalId = 1104;
inline constexpr int kGamesUpId = 1105;
inline constexpr int kGamesDownId = 1106;
inline constexpr int kGamesSaveId = 1107;
inline constexpr int kGamesUseAllId = 1108;
inline constexpr int kGamesCloseId = IDCANCEL;

// The list view's columns: the title with the check box (in or out) before it, edited in place (a double click, F2,
// or a click on the title of the row chosen), then the file, the size and the database's name.
enum GamesColumn { kTitleColumn, kFileColumn, kSizeColumn, kDatabaseColumn, kGamesColumnCount };

// What the dialog asks of the main one.
struct GamesDialogCalls {
  // Writes the list's games file at path (ui::save_games_list over the main dialog's settings).
  std::function<ui::GamesFileSaved(const GamesList& list, const std::string& path, std::string& message)> save_to;
  // The file is saved (and from now on every action takes it), or, empty, no file is used any more (Use All Games).
  std::function<void(const std::string& path)> chosen;
};

// The dialog template: the filter, the list, the total and the buttons, in dialog units of the dialog font.
std::vector<WORD> games_dialog_template();

// Shows the list, modal over owner, and returns when it is closed. base_bytes are the menu ROM's bytes before its games
// (the emulator image, the splash), cartridge the size the total is measured against; kept is the games file in use,
// where Save's chooser starts.
void show_games_dialog(HWND owner, GamesList list, std::uint64_t base_bytes, std::uint64_t cartridge,
                       const std::string& kept, GamesDialogCalls calls);

}  // namespace tolvmm::win32
