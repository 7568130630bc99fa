// What the Win32 dialog asks of Windows: warning boxes, the common file and folder dialogs, opening a document.
#pragma once

#include <windows.h>

#include <string>

#include "ui/window_texts.h"

namespace tolvmm::win32 {

using FileFilter = ui::FilterText;
using ui::kErrorCaption;
using ui::kLogFileFilter;
using ui::kRomPathPrompt;
using ui::kSaveLogTitle;

// A warning box with an OK button, owned by owner (none when it is null or no longer a window).
void warn(HWND owner, const std::string& text, const std::string& caption);

// The folder dialog with its prompt: true with the folder's full path (no final separator unless it is a root).
bool pick_folder(HWND owner, const std::string& prompt, std::string& path);

// What a file chooser is for: naming a file (the open dialog), saving one whatever is there (Save Log replaces a file
// without a question), or saving one only once the user has said that a file already there may be replaced.
enum class FileChoice { Open, Save, SaveAsking };

// The chooser of that kind, with the title (the system's own when empty) and the filter, starting at path when it is
// not empty: true with the file's full path. A name that does not exist yet is taken as it is typed, with no extension
// added and no question asked.
bool pick_file(HWND owner, const std::string& title, const FileFilter& filter, FileChoice choice, std::string& path);

// The document opened with the program Windows has for its kind, as a double click would; false when Windows could
// not start one.
bool open_document(HWND owner, const std::string& path);

// The first folder among the files dropped on a window, as the folder dialog would give it; empty when none is.
std::string dropped_folder(HDROP drop);

}  // namespace tolvmm::win32
