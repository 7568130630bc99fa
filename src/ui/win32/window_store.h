// The Win32 window's own settings file, %APPDATA%\tolvmm\window.ini: the file and the form in which Qt's QSettings
// keeps the Qt window's, so that the two windows read each other's keys. tolvmmw.ini keeps only the design's keys.
#pragma once

#include <string>
#include <string_view>

namespace tolvmm::win32 {

// The value kept under key ("group/name", as QSettings names it); empty when the file has none, or cannot be read.
std::wstring window_value(std::wstring_view key);

// Keeps value under key: the file read, the key's line set and every other line kept, and the whole file written
// anew beside the old one and moved over it only when complete, so that a failure leaves the old file as it was.
// False when the file could not be written, or could not be read (then it is not replaced, so no key is lost).
bool set_window_value(std::wstring_view key, std::wstring_view value);

// The file: window.ini in the folder tolvmm of %APPDATA% (the environment's, else the system's roaming application
// data folder); empty when neither is known.
std::wstring window_store_path();

}  // namespace tolvmm::win32
