// tolvmmw: the window front end; it opens the main window on the settings file beside the program.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/interrupt_cleanup.h"
#include "settings/program_dir.h"
#include "version.h"
#include "ui/window/main_window.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: tolvmmw [-h | --help | --version] [Qt options]\n"
    "Tolvane Menu Maker's window: builds a Game Boy Advance menu ROM from an emulator image and NES games.\n"
    "\n"
    "The window reads its settings from tolvmmw.ini when it opens and writes them back when it closes: beside the\n"
    "program, or in $XDG_CONFIG_HOME/tolvmm/ (else ~/.config/tolvmm/) when installed. tolvmm(1) runs the same\n"
    "actions from the command line.\n"
    "\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "Qt's own options, such as -platform NAME, are passed on to Qt.\n";

// --help and --version are answered before Qt starts, so that they work without a display: 0 when one was given
// and answered, -1 when the window is to open.
int answer_early_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("tolvmmw " TOLVMM_VERSION);
      return 0;
    }
  }
  return -1;
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt ends a program with an abort and its own text when it finds no display; the user is told in one line instead.
// A platform chosen by the variable or by -platform (offscreen, vnc...) needs no session.
bool has_graphical_session(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)argc;
  (void)argv;
  return true;
#else
  if (is_set("DISPLAY") || is_set("WAYLAND_DISPLAY") || is_set("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
  }
  return false;
#endif
}

}  // namespace

using namespace tolvmm;

int main(int argc, char** argv) {
  if (const int status = answer_early_options(argc, argv); status >= 0) return status;
  if (!has_graphical_session(argc, argv)) {
    std::fputs("tolvmmw: needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "tolvmm runs the same actions without one\n",
               stderr);
    return 1;
  }

  // A signal does not wait for a run to end: the ROM being written is removed and the program ends as the signal would
  // have ended it (the settings are not written). Closing the window is the way that waits.
  platform::install_interrupt_cleanup(platform::InterruptEnd::Signal);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tolvmmw"));
  QApplication::setApplicationVersion(QStringLiteral(TOLVMM_VERSION_SHORT));
  // Lets the desktop match the window to its .desktop entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("tolvmmw"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvmmw.png")));

  // The window deletes itself when closed, which writes the settings; one still open when the loop ends (the session
  // ending, say) is deleted here so that its settings are written all the same.
  const QPointer<MainWindow> window = new MainWindow(default_ini_path());
  window->show();
  QApplication::exec();
  delete window.data();
  return 0;
}
