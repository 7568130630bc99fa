// The window's own settings file in the INI form Qt's QSettings writes, read and changed without a toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvmm::ui {

// The value kept under key in the file's text (UTF-8). A key is "group/name" as QSettings names it, or a name with no
// group, which QSettings keeps under [General]; keys are compared exactly. The value is unquoted and unescaped as
// QSettings reads a string; nullopt when the text has no such key, or holds one of Qt's own types there
// (@ByteArray(...), @Variant(...), ...), which is no string. Where the text has the key twice, the last one counts,
// as for QSettings.
std::optional<std::string> window_ini_value(std::string_view text, std::string_view key);

// The text with key set to value, written as QSettings writes a string: the key's line replaced where the text has
// it, else a line added at the end of its group, or the group added at the end of the text. Every other line stays
// byte for byte as it was (comments, Qt's own values, their order); new lines end in eol, or in the text's own line
// end when it has one.
std::string window_ini_with(std::string_view text, std::string_view key, std::string_view value,
                            std::string_view eol);

}  // namespace tolvmm::ui
