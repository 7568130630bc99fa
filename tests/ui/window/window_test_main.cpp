// The window tests' entry: one QApplication on the offscreen platform for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

// The child half of the installed-layout test: when asked, report where this copy of the program keeps its files.
int report_layout_if_asked();

int main(int argc, char** argv) {
  // Run by hand, the tests need no display either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Closing a window under test must not end anything else that runs a loop later (a chooser under test).
  QApplication::setQuitOnLastWindowClosed(false);
  if (const int status = report_layout_if_asked(); status >= 0) return status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
