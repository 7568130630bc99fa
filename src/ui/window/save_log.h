// Save Log: the whole log text into a file the user chooses.
#pragma once

#include <cstddef>
#include <string>

#include "ui/window/desktop_dialogs.h"

// The save buffer's size less its terminating zero: a longer log is saved cut to this many bytes.
inline constexpr std::size_t kSaveLogMax = 17073423;

inline constexpr const char* kSaveLogTitle = "Save As";
inline const FileFilter kLogFileFilter{"LogFile (*.txt)", "*.txt"};

// The chooser is one for saving, which asks before a file that exists is replaced.
// True when saved or when the chooser was cancelled; false (after a warning box) when the file could not be written.
// The file holds the log's bytes as they are: each CR LF of the log is one CR LF in the file.
bool save_log(Desktop& desktop, const std::string& log_text);
