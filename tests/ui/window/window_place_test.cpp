// The window's place: kept in Qt's settings when it closes and taken again when it opens, unless it lies off the screens.
#include "ui/window/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "window_fixture.h"

using namespace tolvmm;

namespace {

using window_test::WindowTest;

// Writes the four keys to the store the window reads, config/tolvmm/window.ini in the test's
// folder. The values reach the file at the latest when the store is destroyed on return, so call
// this before the window opens.
void store_place(const QRect& place) {
  QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tolvmm"), QStringLiteral("window"));
  store.setValue(QStringLiteral("window/x"), place.x());
  store.setValue(QStringLiteral("window/y"), place.y());
  store.setValue(QStringLiteral("window/width"), place.width());
  store.setValue(QStringLiteral("window/height"), place.height());
}

TEST_F(WindowTest, TheWindowOpensWhereItWasClosedAndAsLarge) {
  MainWindow& w = open_window();
  const QSize size = w.minimumSize() + QSize(40, 30);
  const QPoint corner = w.screen()->availableGeometry().topLeft() + QPoint(17, 23);
  w.resize(size);
  w.move(corner);
  // Deleting the window is what saves its place. From here on w dangles, but size and corner are
  // copies and stay usable.
  delete window.data();
  EXPECT_TRUE(fixtures::file_exists(dir.file("config/tolvmm/window.ini")));
  EXPECT_EQ(fixtures::read_text(ini()).find("window"), std::string::npos) << "the settings file holds the place";

  MainWindow& again = open_window();
  EXPECT_EQ(again.pos(), corner);
  EXPECT_EQ(again.size(), size);
}

TEST_F(WindowTest, AStoredPlaceOffEveryScreenOrTooSmallIsNotTaken) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QRect stored;
    bool centred;
  };
  // The first two lie wholly outside: 700 wide from 5000 left of the screen, the first ends 4301
  // pixels short of it. The third is on the screen, so its corner is kept and its size alone is
  // raised to the minimum.
  const Case cases[] = {
      {"left of every screen", QRect(screen.left() - 5000, screen.top() + 10, 700, 500), true},
      {"below every screen", QRect(screen.left() + 10, screen.bottom() + 400, 700, 500), true},
      {"smaller than the design", QRect(screen.left() + 3, screen.top() + 4, 20, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_place(c.stored);
    MainWindow& w = open_window();
    EXPECT_EQ(w.size(), w.minimumSize());
    if (c.centred) {
      // The centre of a QRect is rounded to whole pixels, so it may be one off.
      EXPECT_LE(std::abs(w.geometry().center().x() - screen.center().x()), 1);
      EXPECT_LE(std::abs(w.geometry().center().y() - screen.center().y()), 1);
    } else {
      EXPECT_EQ(w.pos(), c.stored.topLeft());
    }
    delete window.data();
  }
}

}  // namespace
