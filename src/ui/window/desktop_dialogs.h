// What the window asks of the desktop (message boxes, choosers, opening a document), and its Qt realisation.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QFileDialog;
class QWidget;

// The caption of every warning box the window shows.
inline constexpr const char* kErrorCaption = "Error";

struct FileFilter {
  std::string description;  // "Splash File (*.raw)"
  std::string pattern;      // "*.raw"
};

// The requests the window makes of the desktop. Each window holds its own (tests hand it stand-ins).
struct Desktop {
  std::function<void(const std::string& text, const std::string& caption)> warning;
  // True with the chosen folder in path; false when cancelled.
  std::function<bool(const std::string& prompt, std::string& path)> pick_folder;
  // True with the chosen file's full path; false when cancelled. The title may be empty.
  std::function<bool(const std::string& title, const FileFilter& filter, std::string& path)> pick_file;
  // True when the desktop took the document to open; false when its opener could not be started.
  std::function<bool(const std::string& path)> open_document;
};

// The Qt realisation of every request; owner parents the boxes and choosers (none while it is hidden or gone).
Desktop desktop_dialogs(QWidget* owner);

// File names are bytes of the system's encoding; Qt holds them as text.
QString path_to_qt(const std::string& path);
std::string path_from_qt(const QString& path);

// The filter as Qt names it: the description, followed by the pattern in brackets unless it already ends so.
QString qt_name_filter(const FileFilter& filter);

// The open-file chooser: the filter, the title (none when empty), and a name that does not exist yet is accepted
// as it is typed, without an extension added and without any question.
void configure_file_chooser(QFileDialog& dialog, const std::string& title, const FileFilter& filter);
