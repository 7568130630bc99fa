// The window's own settings file, in the folder where the settings file's rule looks too.
#include "ui/window/window_settings.h"

#include <cstdlib>
#include <string>

#include <QString>

#include "platform/path_rules.h"

namespace tolvmm {

QSettings window_settings() {
  // Qt takes a relative XDG_CONFIG_HOME as it is, which puts the file under the folder the window was started from.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && *xdg != '\0' && !platform::is_absolute_path(xdg) && home != nullptr && *home != '\0')
    return QSettings(QString::fromLocal8Bit(std::string(home) + "/.config/tolvmm/window.ini"), QSettings::IniFormat);
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tolvmm"), QStringLiteral("window"));
}

}  // namespace tolvmm
