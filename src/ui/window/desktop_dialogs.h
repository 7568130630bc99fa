// The desktop's realisation of the platform requests: Qt message boxes, file and folder choosers, the opener.
#pragma once

#include <QString>
#include <string>

#include "platform/dialogs.h"

class QFileDialog;
class QWidget;

// Installs the Qt realisation of every platform request; owner parents the boxes and choosers.
void install_desktop_dialogs(QWidget* owner);

// File names are bytes of the system's encoding; Qt holds them as text.
QString path_to_qt(const std::string& path);
std::string path_from_qt(const QString& path);

// The filter as Qt names it: the description, followed by the pattern in brackets unless it already ends so.
QString qt_name_filter(const platform::FileFilter& filter);

// The open-file chooser: the filter, the title (none when empty), and a name that does not exist yet is accepted
// as it is typed, without an extension added and without any question.
void configure_file_chooser(QFileDialog& dialog, const std::string& title, const platform::FileFilter& filter);
