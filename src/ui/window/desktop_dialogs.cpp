// Qt message boxes, choosers and the desktop's opener behind the window's requests.
#include "ui/window/desktop_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QWidget>

QString path_to_qt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string path_from_qt(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString qt_name_filter(const FileFilter& filter) {
  const QString description = QString::fromStdString(filter.description);
  const QString pattern = QString::fromStdString(filter.pattern);
  if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) return description;
  return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

void configure_file_chooser(QFileDialog& dialog, const std::string& title, const FileFilter& filter) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile takes a name whether it exists or not (the output ROM, a new log file).
  dialog.setFileMode(QFileDialog::AnyFile);
  // A desktop's own open dialog refuses names that do not exist yet, so Qt's own chooser is used.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(qt_name_filter(filter));
  dialog.setDefaultSuffix(QString());
  dialog.setWindowTitle(QString::fromStdString(title));
}

namespace {

// A box asked for while the window is going away (the settings written at its end) has no owner.
QWidget* visible_owner(const QPointer<QWidget>& owner) {
  return owner && owner->isVisible() ? owner.data() : nullptr;
}

}  // namespace

Desktop desktop_dialogs(QWidget* owner) {
  const QPointer<QWidget> parent(owner);
  Desktop hooks;
  hooks.warning = [parent](const std::string& text, const std::string& caption) {
    QMessageBox::warning(visible_owner(parent), QString::fromStdString(caption), QString::fromStdString(text));
  };
  hooks.pick_folder = [parent](const std::string& prompt, std::string& path) {
    const QString chosen = QFileDialog::getExistingDirectory(visible_owner(parent), QString::fromStdString(prompt));
    if (chosen.isEmpty()) return false;
    path = path_from_qt(QDir::toNativeSeparators(chosen));
    return true;
  };
  hooks.pick_file = [parent](const std::string& title, const FileFilter& filter, std::string& path) {
    QFileDialog dialog(visible_owner(parent));
    configure_file_chooser(dialog, title, filter);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return false;
    path = path_from_qt(QDir::toNativeSeparators(files.front()));
    return true;
  };
  hooks.open_document = [](const std::string& path) {
#ifdef _WIN32
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path_to_qt(path)));
#else
    // The desktop's opener, started directly: whatever Qt platform the window runs on, an opener that cannot be
    // started is known. The path is one argument of its own; no shell reads it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path_to_qt(path)});
#endif
  };
  return hooks;
}
