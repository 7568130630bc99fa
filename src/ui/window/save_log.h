// Save Log: the whole log text into a file the user chooses.
#pragma once

#include <cstddef>
#include <string>

#include "ui/window/desktop_dialogs.h"

namespace tolvmm {

inline constexpr std::size_t kSaveLogMax = tolvmm::ui::kSaveLogMax;
inline constexpr const char* kSaveLogTitle = tolvmm::ui::kSaveLogTitle;
inline const FileFilter kLogFileFilter = file_filter(tolvmm::ui::kLogFileFilter);

// The chooser is one for saving, which asks before a file that exists is replaced.
// True when saved or when the chooser was cancelled; false (after a warning box) when the file could not be written.
// The file holds the log's bytes as they are: each CR LF of the log is one CR LF in the file.
bool save_log(Desktop& desktop, const std::string& log_text);

}  // namespace tolvmm
