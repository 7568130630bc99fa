// Path rules of this platform.
#include "platform/path_rules.h"

namespace tolvmm::platform {

bool is_absolute_path(std::string_view path) {
#ifdef _WIN32
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::string directory_of(std::string_view full_path) {
  // The very first character is never taken as the cut point.
  for (std::size_t i = full_path.size(); i > 1; --i) {
    const char c = full_path[i - 1];
#ifdef _WIN32
    if (c == '\\' || c == ':') return std::string(full_path.substr(0, i));
#else
    if (c == '/') return std::string(full_path.substr(0, i));
#endif
  }
  return {};
}

std::string search_pattern(std::string_view folder) {
  std::string pattern(folder);
  pattern += kPathSeparator;
  pattern += '*';
  return pattern;
}

}  // namespace tolvmm::platform
