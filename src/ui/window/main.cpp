// tolvmmw: the window front end; it opens the main window on the settings file beside the program.
#include <QApplication>
#include <QIcon>
#include <QPointer>

#include "platform/interrupt_cleanup.h"
#include "settings/program_dir.h"
#include "version.h"
#include "ui/window/main_window.h"

using namespace tolvmm;

int main(int argc, char** argv) {
  // A run is one call on this thread, so a signal cannot wait for it to end: the ROM being written is removed and the
  // program ends as the signal would have ended it (the settings are not written).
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
