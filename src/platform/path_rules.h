// This platform's rules for paths: the separator, what counts as absolute, the folder search pattern.
#pragma once

#include <string>
#include <string_view>

namespace tolvmm::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Windows: the second character is ':' or the first is '\'. Elsewhere: a leading '/'.
bool is_absolute_path(std::string_view path);

// The directory part of a full path, up to and including its last separator (or ':' on Windows).
std::string directory_of(std::string_view full_path);

// The pattern a folder listing is shown with: the folder, a separator and "*".
std::string search_pattern(std::string_view folder);

}  // namespace tolvmm::platform
