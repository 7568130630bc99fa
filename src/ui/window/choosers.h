// The ".." buttons' choosers: the ROM folder and the four files, each with its filter.
#pragma once

#include <string>

#include "ui/window/desktop_dialogs.h"

namespace tolvmm {

inline constexpr const char* kRomPathPrompt = tolvmm::ui::kRomPathPrompt;

// Where a chooser for a field starts: the field's value, a name without a folder taken as the program takes it (beside
// the program); empty for an empty field.
std::string chooser_start(const std::string& field);

// The chooser starts at the folder in field. True with the chosen folder in field, as the desktop gives it (without a
// final separator unless it is the root). Cancelling, or a folder whose path would not fit a path field, leaves field
// as it was.
bool choose_folder(Desktop& desktop, std::string& field);

// The chooser starts at the file in field. True with the chosen file's full path in field; cancelling (or a path too
// long for the field) changes nothing.
bool choose_file(Desktop& desktop, const FileFilter& filter, std::string& field);

}  // namespace tolvmm
