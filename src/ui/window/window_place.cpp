// The window's place in Qt's settings: its frame's top left corner and its size.
#include "ui/window/window_place.h"

#include <QGuiApplication>
#include <algorithm>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "ui/window/window_settings.h"

namespace tolvmm {

namespace {

const QString kX = QStringLiteral("window/x");
const QString kY = QStringLiteral("window/y");
const QString kWidth = QStringLiteral("window/width");
const QString kHeight = QStringLiteral("window/height");

}  // namespace

bool restore_window_place(QWidget& window) {
  const QSettings store = window_settings();
  bool ok[4] = {};
  const QRect place(store.value(kX).toInt(&ok[0]), store.value(kY).toInt(&ok[1]), store.value(kWidth).toInt(&ok[2]),
                    store.value(kHeight).toInt(&ok[3]));
  for (bool read : ok)
    if (!read) return false;
  const QSize size = place.size().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
  // The title bar must be within reach: the corner and a little of the top edge on some screen.
  const QPoint grip = place.topLeft() + QPoint(std::min(size.width() / 2, 64), 8);
  if (QGuiApplication::screenAt(grip) == nullptr) return false;
  window.resize(size);
  window.move(place.topLeft());
  return true;
}

void store_window_place(const QWidget& window) {
  QSettings store = window_settings();
  store.setValue(kX, window.pos().x());
  store.setValue(kY, window.pos().y());
  store.setValue(kWidth, window.width());
  store.setValue(kHeight, window.height());
  store.sync();
}

}  // namespace tolvmm
