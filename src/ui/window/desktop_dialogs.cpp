// Qt message boxes, choosers and the desktop's opener behind the window's requests.
#include "ui/window/desktop_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "ui/window/readme_window.h"

namespace tolvmm {

QString path_to_qt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string path_from_qt(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString qt_name_filter(const FileFilter& filter) {
  const QString description = QString::fromStdString(filter.description);
  const QString pattern = QString::fromStdString(filter.pattern);
  if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) return description;
  return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

void configure_file_chooser(QFileDialog& dialog, const std::string& title, const FileFilter& filter,
                            FileChooserKind kind) {
  const bool save = kind == FileChooserKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile takes a name whether it exists or not (the output ROM, a new log file).
  dialog.setFileMode(QFileDialog::AnyFile);
  // A desktop's own open dialog refuses names that do not exist yet, so Qt's own chooser is used.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The open chooser only names a file (the output ROM is replaced only when it is complete); saving replaces one.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
  dialog.setNameFilter(qt_name_filter(filter));
  dialog.setDefaultSuffix(QString());
  dialog.setWindowTitle(QString::fromStdString(title));
}

QString existing_folder_of(const QString& path) {
  if (path.isEmpty()) return {};
  QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  // A folder that is gone (a card reader unplugged) is no place to start: its nearest existing parent is.
  while (!QFileInfo(folder).isDir()) {
    const QString up = QFileInfo(folder).absolutePath();
    if (up == folder) return {};
    folder = up;
  }
  return folder;
}

void start_file_chooser_at(QFileDialog& dialog, const std::string& file) {
  if (file.empty()) return;
  const QFileInfo info(path_to_qt(file));
  const QString folder = existing_folder_of(info.absolutePath());
  if (folder.isEmpty()) return;
  dialog.setDirectory(folder);
  // The current name stands in the chooser's name field, so that accepting it at once keeps the field as it is.
  if (folder == QDir::cleanPath(info.absolutePath()) && !info.fileName().isEmpty()) dialog.selectFile(info.fileName());
}

namespace {

// A box asked for while the window is going away (the settings written at its end) has no owner.
QWidget* visible_owner(const QPointer<QWidget>& owner) {
  return owner && owner->isVisible() ? owner.data() : nullptr;
}

}  // namespace

bool open_with_desktop(const QString& path, QWidget* window, QPointer<QObject>* opener) {
  const QPointer<QWidget> owner(window);
#ifdef _WIN32
  if (opener != nullptr) *opener = nullptr;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
  // The desktop's opener, started directly: whatever Qt platform the window runs on, an opener that cannot be started
  // is known. The path is one argument of its own; no shell reads it.
  auto* process = new QProcess();
  process->start(QStringLiteral("xdg-open"), {path});
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  // xdg-open fails when no program takes the document: its answer is waited for without blocking the window.
  QObject::connect(process, &QProcess::finished, process, [process, path, owner](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status != QProcess::NormalExit || code != 0) show_readme_window(path, visible_owner(owner));
  });
  if (opener != nullptr) *opener = process;
  return true;
#endif
}

Desktop desktop_dialogs(QWidget* owner) {
  const QPointer<QWidget> parent(owner);
  Desktop hooks;
  hooks.warning = [parent](const std::string& text, const std::string& caption) {
    QMessageBox::warning(visible_owner(parent), QString::fromStdString(caption), QString::fromStdString(text));
  };
  hooks.pick_folder = [parent](const std::string& prompt, std::string& path) {
    const QString chosen = QFileDialog::getExistingDirectory(visible_owner(parent), QString::fromStdString(prompt),
                                                             existing_folder_of(path_to_qt(path)));
    if (chosen.isEmpty()) return false;
    path = path_from_qt(QDir::toNativeSeparators(chosen));
    return true;
  };
  const auto file_chooser = [parent](FileChooserKind kind) {
    return [parent, kind](const std::string& title, const FileFilter& filter, std::string& path) {
      QFileDialog dialog(visible_owner(parent));
      configure_file_chooser(dialog, title, filter, kind);
      start_file_chooser_at(dialog, path);
      if (dialog.exec() != QDialog::Accepted) return false;
      const QStringList files = dialog.selectedFiles();
      if (files.isEmpty() || files.front().isEmpty()) return false;
      path = path_from_qt(QDir::toNativeSeparators(files.front()));
      return true;
    };
  };
  hooks.pick_file = file_chooser(FileChooserKind::Open);
  hooks.pick_save_file = file_chooser(FileChooserKind::Save);
  hooks.open_document = [parent](const std::string& path) {
    return open_with_desktop(path_to_qt(path), parent.data(), nullptr);
  };
  return hooks;
}

}  // namespace tolvmm
