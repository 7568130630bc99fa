// The desktop's realisation of the platform requests: Qt message boxes, file and folder choosers, the opener.
#pragma once

#include <QString>
#include <string>

#include "platform/dialogs.h"

class QFileDialog;
class QObject;
class QWidget;

// Installs the Qt realisation of every platform request; owner parents the boxes and choosers.
void install_desktop_dialogs(QWidget* owner);

// Opens the document with the desktop's program for it; when the desktop has none, the document is shown in a readme
// window (owned by owner while it is visible). Returns the opener process, which deletes itself once the desktop has
// answered (null where the system answers at once).
QObject* open_with_desktop(const QString& path, QWidget* owner);

// File names are bytes of the system's encoding; Qt holds them as text.
QString path_to_qt(const std::string& path);
std::string path_from_qt(const QString& path);

// The filter as Qt names it: the description, followed by the pattern in brackets unless it already ends so.
QString qt_name_filter(const platform::FileFilter& filter);

enum class FileChooserKind { Open, Save };

// The file chooser: the filter, the title (none when empty), and a name that does not exist yet is accepted as it is
// typed, without an extension added. The open chooser asks nothing; the save chooser's button is "Save" and it asks
// before a file that exists is replaced.
void configure_file_chooser(QFileDialog& dialog, const std::string& title, const platform::FileFilter& filter,
                            FileChooserKind kind);

// The folder to start a chooser in for a path: the path's nearest folder that exists; empty when path is empty.
QString existing_folder_of(const QString& path);

// The chooser starts in the file's folder (or its nearest existing parent), with the file's name proposed.
void start_file_chooser_at(QFileDialog& dialog, const std::string& file);
