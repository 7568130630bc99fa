// The window's own settings file (its place, the cartridge's choices, the games file), beside but apart from tolvmmw.ini.
#pragma once

#include <QSettings>

namespace tolvmm {

// tolvmm/window.ini in the user's configuration folder, as Qt finds it ($XDG_CONFIG_HOME, else ~/.config, or where a
// test's QSettings::setPath points); a relative XDG_CONFIG_HOME is passed over, as the settings file's folder passes
// it over, so the file never lands in whatever folder the window was started from.
QSettings window_settings();

}  // namespace tolvmm
