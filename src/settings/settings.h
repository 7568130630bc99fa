// The Settings record: the seven switches and five path fields every operation reads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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
  std::string tolvane = "tolvane.gba";
  std::string romfile = "TolvaneMenu.gba";
  std::string varsfile = "TolvaneVarsList.txt";
  std::string splashfile = "splash.raw";
};

// The defaults of every field; rompath becomes program_dir().
void set_default_settings(Settings& settings);

// An operation that changes a value of the record (a switch turned off, rompath normalised) calls this, so that a
// front end showing the record shows the new value at once.
void settings_changed(const Settings& settings);
void set_settings_observer(std::function<void(const Settings&)> observer);
