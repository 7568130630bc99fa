// The readme window: the text file in a read-only field, sized for its lines.
#include "ui/window/readme_window.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>

namespace tolvmm {

namespace {

// Enough for the readme's lines without a break, and a screenful of them.
constexpr int kColumns = 100;
constexpr int kRows = 36;

}  // namespace

QWidget* show_readme_window(const QString& path, QWidget* owner) {
  QFile file(path);
  QString text;
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) text = QString::fromUtf8(file.readAll());

  auto* view = new QPlainTextEdit(owner);
  view->setWindowFlag(Qt::Window);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setObjectName(QString::fromLatin1(kReadmeWindowName));
  view->setWindowTitle(QFileInfo(path).fileName());
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(text);
  const QFontMetrics metrics(view->font());
  view->resize(metrics.horizontalAdvance(QLatin1Char('x')) * kColumns, metrics.lineSpacing() * kRows);
  view->show();
  return view;
}

}  // namespace tolvmm
