// The keys a settings file holds, for the windows' tests that check tolvmmw.ini keeps exactly the design's.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "settings/setting_fields.h"

namespace fixtures {

// The keys of the file's lines, sorted; comments and blank lines hold none.
inline std::vector<std::string> settings_file_keys(const std::string& text) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line == "\r" || line[0] == '#') continue;
    keys.push_back(line.substr(0, line.find('=')));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The design's keys, sorted: the switches' and the paths'.
inline std::vector<std::string> design_settings_keys() {
  std::vector<std::string> keys;
  for (const auto& f : tolvmm::kSwitchFields) keys.push_back(f.key);
  for (const auto& f : tolvmm::kPathFields) keys.push_back(f.key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace fixtures
