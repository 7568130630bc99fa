// Help: the readme installed with the program, or the about text when it is missing.
#pragma once

#include <string>

#include "platform/log_sink.h"
#include "ui/window/desktop_dialogs.h"

namespace tolvmm {

// Five lines ending in CR LF; the last is the project's web address.
std::string about_text();

// The readme's full path: data_dir() + "readme.txt".
std::string readme_path();

enum class HelpShown {
  Opened,         // the desktop's program for text files has the readme
  ReadmeMissing,  // warned of, and the about text logged
  NotOpened,      // the readme is there but the desktop could not start its opener: nothing shown yet
};

// Opens the readme with the desktop's program for text files; when it cannot be read, a warning box and then the
// about text in the log.
HelpShown show_help(Desktop& desktop, tolvmm::LogSink& log);

}  // namespace tolvmm
