// The texts both windows show: the choosers' prompt and filters, Save Log's title and limit, Help's messages and the
// about text.
#pragma once

#include <cstddef>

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

inline constexpr const char* kSaveLogTitle = "Save As";
inline constexpr FilterText kLogFileFilter{"LogFile (*.txt)", "*.txt"};
// The save buffer's size less its terminating zero: a longer log is saved cut to this many bytes.
inline constexpr std::size_t kSaveLogMax = 17073423;
inline constexpr const char* kUnableToSaveFile = "Unable To Save File";

inline constexpr const char* kReadmeMissing = "Unable To Find Readme.txt help file";
// What Help logs when there is no readme to open.
inline constexpr const char* kAboutText =
    "Tolvane Menu Maker Version " TOLVMM_VERSION_SHORT "\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\n"
    "Latest version at\r\nhttps://tolvane.example.org/menumaker\r\n";

}  // namespace tolvmm::ui
