// The table of the settings: the seven switches and the five path fields, from which the settings file, the command
// line and the window are built.
#pragma once

#include <array>
#include <string>

#include "settings/settings.h"

namespace tolvmm {

struct SwitchField {
  const char* key;          // in the settings file
  bool Settings::*member;
  const char* comment;      // the line the settings file has above it
  const char* cli_on;       // the command line's flags
  const char* cli_off;
  const char* cli_help;
  const char* caption;      // the window's check box
};

// In the order of the settings file, which is also the window's.
inline constexpr std::array<SwitchField, 7> kSwitchFields = {{
    {"number", &Settings::number, "# 1 to use numbering of the menu", "--number", "--no-number",
     "number the menu entries (number)", "Number Roms"},
    {"showsmall", &Settings::showsmall, "# 1 to show multibootable roms <190k in the menu", "--small", "--no-small",
     "mark games small enough for multiboot (showsmall)", "Show Small Roms"},
    {"lookupname", &Settings::lookupname, "# 1 to use names in database for menu", "--lookup-names",
     "--no-lookup-names", "use the database's names (lookupname)", "Look Up Database Name"},
    {"cleanlist", &Settings::cleanlist, "# 1 to clean out the ( and [ stuff from GoodNES roms", "--clean",
     "--no-clean", "strip ( ) and [ ] tags from names (cleanlist)", "Clean Rom Names"},
    {"usevars", &Settings::usevars, "# 1 to use variables from list", "--use-vars", "--no-use-vars",
     "use the variables list (usevars)", "Use Variables List"},
    {"padsize", &Settings::padsize, "# 1 to pad file to power of 2 size for multibooting", "--pad", "--no-pad",
     "pad the ROM to a power of two (padsize)", "Pad Rom Size"},
    {"usesplash", &Settings::usesplash, "# 1 to use splash screen", "--use-splash", "--no-use-splash",
     "put the splash image in the ROM (usesplash)", "Use Splash Screen"},
}};

struct PathField {
  const char* key;  // in the settings file
  std::string Settings::*member;
  const char* cli_option;  // "--roms"
  const char* cli_value;   // "DIR" or "FILE"
  const char* cli_help;
  const char* caption;     // the frame around the window's field
};

// rompath first, then the four file names in the order of the settings file.
inline constexpr std::array<PathField, 5> kPathFields = {{
    {"rompath", &Settings::rompath, "--roms", "DIR", "the ROM folder (rompath)", "Rom Path"},
    {"tolvane", &Settings::emulator_image, "--emulator", "FILE", "the emulator image (tolvane)", "Tolvane Rom"},
    {"romfile", &Settings::romfile, "--out", "FILE", "the menu ROM to write (romfile)", "Output Rom File"},
    {"varsfile", &Settings::varsfile, "--vars", "FILE", "the variables list (varsfile)", "Variables List"},
    {"splashfile", &Settings::splashfile, "--splash", "FILE", "the splash image (splashfile)", "Splash File"},
}};

// The table's entry of a member.
constexpr const SwitchField& switch_field(bool Settings::*member) {
  for (const SwitchField& s : kSwitchFields)
    if (s.member == member) return s;
  return kSwitchFields[0];  // unreachable for a member of the table; a constant expression fails to compile instead
}
constexpr const PathField& path_field(std::string Settings::*member) {
  for (const PathField& p : kPathFields)
    if (p.member == member) return p;
  return kPathFields[0];
}

// The settings file's key of the value a change names.
const char* setting_key(const SettingChange& change);

}  // namespace tolvmm
