// The settings file beside the program: reading it, writing it, and the start-up sequence.
#pragma once

#include <cstdio>
#include <string>

#include "platform/log_sink.h"
#include "settings/settings.h"

namespace tolvmm {

// What a front end shows (in its own way) when save_settings fails.
inline constexpr const char* kUnableToSaveIni = "Unable To Save INI File";

// Defaults, then the settings file at ini_path, then rompath made absolute. True when the file was read; false when it
// was not found (the log says so) and the defaults stand.
bool startup_settings(Settings& settings, const std::string& ini_path, LogSink& log);

// True when the file was read; false (with a log line) when it could not be opened.
bool load_settings(Settings& settings, const std::string& path, LogSink& log);
// The same over an open text stream. Each line is read whole; a path value longer than its field is ignored, with a
// log line naming its key.
void read_settings(Settings& settings, std::FILE* in, LogSink& log);

// True when written; false when the file could not be written, or when a value could not be read back as it is (the
// front end then tells kUnableToSaveIni; errno then says why the file could not be written, and is 0 for a value). The
// file is replaced whole: on failure it keeps what it held.
bool save_settings(const Settings& settings, const std::string& path);
// The key of the first path field whose value the file cannot give back as it is (one holding a line feed or a NUL,
// ending in a CR, or longer than its field); nullptr when every value can be stored.
const char* unstorable_key(const Settings& settings);
// The file's whole text, with LF line ends.
std::string format_settings(const Settings& settings);

// rompath made absolute as at start-up: "." (read as "./") becomes program_dir(), a relative folder is put under it.
void make_rompath_absolute(Settings& settings);

}  // namespace tolvmm
