// The texts both windows show: the choosers' prompt and filters, Save Log's title and limit, Help's messages and the
// about text.
#pragma once

#include <cstddef>

#include "ui/control_template.h"
#include "version.h"

namespace tolvmm::ui {

// One entry of a file chooser's type list.
struct FilterText {
  const char* description;  // "Splash File (*.raw)"
  const char* pattern;      // "*.raw"
};

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kRomPathPrompt = "Choose Rom Path";
inline constexpr FilterText kSplashFilter{"Splash File (*.raw)", "*.raw"};
inline constexpr FilterText kTolvaneFilter{"Tolvane Rom (*.gba)", "*.gba"};
inline constexpr FilterText kMenuRomFilter{"Tolvane Menu Rom (*.gba)", "*.gba"};
inline constexpr FilterText kVarsListFilter{"Tolvane Variables List (*.txt)", "*.txt"};

// The file choosers' ".." buttons: the path field each one fills, and the filter its chooser shows.
struct FileBrowse {
  int button;
  int field;
  const FilterText* filter;
};
inline constexpr FileBrowse kFileBrowses[] = {
    {control_id::kSplashBrowse, control_id::kSplashFile, &kSplashFilter},
    {control_id::kTolvaneBrowse, control_id::kTolvane, &kTolvaneFilter},
    {control_id::kRomFileBrowse, control_id::kRomFile, &kMenuRomFilter},
    {control_id::kVarsBrowse, control_id::kVarsFile, &kVarsListFilter},
};

// The file chooser button of this identifier, or nullptr.
inline const FileBrowse* file_browse_of(int button) {
  for (const FileBrowse& b : kFileBrowses)
    if (b.button == button) return &b;
  return nullptr;
}

inline constexpr const char* kSaveLogTitle = "Save As";
inline constexpr FilterText kLogFileFilter{"LogFile (*.txt)", "*.txt"};
// The save buffer's size less its terminating zero: a longer log is saved cut to this many bytes.
inline constexpr std::size_t kSaveLogMax = 17073423;
inline constexpr const char* kUnableToSaveFile = "Unable To Save File";

// The Games list: its button in the run strip, its window, its buttons (with their mnemonics) and columns, and Save's
// chooser.
inline constexpr const char* kGamesButtonText = "Games...";
inline constexpr const char* kGamesCaption = "Games";
inline constexpr const char* kGamesFilterLabel = "&Filter:";
inline constexpr const char* kGamesFilterHint = "Filter by title, file or database name";
inline constexpr const char* kGamesMoveUp = "Move &Up";
inline constexpr const char* kGamesMoveDown = "Move &Down";
inline constexpr const char* kGamesSave = "&Save";
inline constexpr const char* kGamesUseAll = "Use &All Games";
inline constexpr const char* kGamesClose = "Close";
inline constexpr const char* kGamesColumns[] = {"In", "Title", "File", "Size", "Database name"};
inline constexpr const char* kSaveGamesTitle = "Save Games File";
inline constexpr FilterText kGamesFileFilter{"Games File (*.txt)", "*.txt"};

inline constexpr const char* kReadmeMissing = "Unable To Find Readme.txt help file";
// What Help logs when there is no readme to open; its last line names the licence.
inline constexpr const char* kAboutText =
    "Tolvane Menu Maker Version " TOLVMM_VERSION_SHORT "\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\n"
    "Latest version at\r\nhttps://tolvane.example.org/menumaker\r\n"
    "MIT licence, copyright The Tolvane Menu Maker developers\r\n";

}  // namespace tolvmm::ui
