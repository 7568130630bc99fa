// The Settings record: the seven switches and five path fields every operation reads.
#pragma once

#include <cstddef>
#include <string>

namespace tolvmm {

// A path field holds at most this many characters.
inline constexpr std::size_t kPathFieldMax = 259;

struct Settings {
  bool number = false;
  bool showsmall = false;
  bool lookupname = true;
  bool cleanlist = true;
  bool usevars = true;
  bool padsize = false;
  bool usesplash = false;
  std::string rompath;  // the ROM folder
  std::string emulator_image = "tolvane.gba";  // the emulator image; the settings file keeps it as tolvane
  std::string romfile = "TolvaneMenu.gba";
  std::string varsfile = "TolvaneVarsList.txt";
  std::string splashfile = "splash.raw";
};

// The defaults of every field; rompath becomes program_dir().
void set_default_settings(Settings& settings);

// The defaults of the five path fields found in folder (given with its final separator) rather than in program_dir():
// rompath becomes folder, each file name folder followed by its default name. The switches are left as they are.
void set_default_paths_in(Settings& settings, const std::string& folder);

// A value that a run changed for itself: a switch it turned on or off (the splash switch when the splash is missing,
// the database switches when the list is), or rompath given its final separator. The run reads the caller's record
// as const; a front end takes the change over into its own record with apply_change, so that what it shows and what
// it saves are what the run used. Exactly one of the two members is set.
struct SettingChange {
  bool Settings::*switch_field = nullptr;
  bool on = false;
  std::string Settings::*path_field = nullptr;
  std::string value;
};

void apply_change(Settings& settings, const SettingChange& change);

}  // namespace tolvmm
