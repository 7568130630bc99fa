// The options a help text, a manual page or a completion script names, for tests that hold them together.
#pragma once

#include <regex>
#include <set>
#include <string>

namespace fixtures {

// Every option named in text: "--roms", "-q"; a switch written "--[no-]pad" names both "--pad" and "--no-pad" (and
// "--no-X", a placeholder, none).
inline std::set<std::string> options_in(const std::string& text) {
  static const std::regex option(R"((^|[ ,("])(--(\[no-\])?[a-z][a-z-]*[a-z]|-[qhV])(?![A-Za-z-]))");
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) {
    std::string name = (*i)[2];
    if (name.rfind("--[no-]", 0) == 0) {
      found.insert("--" + name.substr(7));
      found.insert("--no-" + name.substr(7));
    } else {
      found.insert(name);
    }
  }
  return found;
}

// The options a help lists in its tables: the first column of each line that starts "  -".
inline std::set<std::string> options_listed(const std::string& help) {
  std::string columns;
  for (std::size_t start = 0; start < help.size();) {
    std::size_t end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    const std::string line = help.substr(start, end - start);
    if (line.rfind("  -", 0) == 0) columns += line.substr(0, line.find("  ", 2)) + "\n";
    start = end + 1;
  }
  return options_in(columns);
}

}  // namespace fixtures
