// What the window asks of the desktop (message boxes, choosers, opening a document), and its Qt realisation.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "ui/window_texts.h"

class QFileDialog;
class QObject;
class QWidget;

namespace tolvmm {

// The caption of every warning box the window shows.
inline constexpr const char* kErrorCaption = tolvmm::ui::kErrorCaption;

struct FileFilter {
  std::string description;  // "Splash File (*.raw)"
  std::string pattern;      // "*.raw"
};

inline FileFilter file_filter(const tolvmm::ui::FilterText& text) { return {text.description, text.pattern}; }

// The requests the window makes of the desktop. Each window holds its own (tests hand it stand-ins).
struct Desktop {
  std::function<void(const std::string& text, const std::string& caption)> warning;
  // On entry path names where the chooser starts (empty: where the desktop likes). True with the chosen folder in
  // path; false when cancelled.
  std::function<bool(const std::string& prompt, std::string& path)> pick_folder;
  // On entry path names the file the chooser starts at (empty: where the desktop likes). True with the chosen file's
  // full path; false when cancelled. The title may be empty.
  std::function<bool(const std::string& title, const FileFilter& filter, std::string& path)> pick_file;
  // As pick_file, but a chooser for saving: it asks before a chosen file that exists is replaced.
  std::function<bool(const std::string& title, const FileFilter& filter, std::string& path)> pick_save_file;
  // True when the desktop took the document to open; false when its opener could not be started.
  std::function<bool(const std::string& path)> open_document;
};

// The Qt realisation of every request; owner parents the boxes and choosers (none while it is hidden or gone).
Desktop desktop_dialogs(QWidget* owner);

// Opens the document with the desktop's program for it: true when the desktop's opener took it, false when no opener
// could be started. An opener that then finds no program for the document has it shown in a readme window (owned by
// owner while that is visible). opener, when given, receives the opener process, which deletes itself once it has
// answered (null where the system answers at once).
bool open_with_desktop(const QString& path, QWidget* owner, QPointer<QObject>* opener);

// File names are bytes of the system's encoding; Qt holds them as text.
QString path_to_qt(const std::string& path);
std::string path_from_qt(const QString& path);

// The filter as Qt names it: the description, followed by the pattern in brackets unless it already ends so.
QString qt_name_filter(const FileFilter& filter);

enum class FileChooserKind { Open, Save };

// The file chooser: the filter, the title (none when empty), and a name that does not exist yet is accepted as it is
// typed, without an extension added. The open chooser asks nothing; the save chooser's button is "Save" and it asks
// before a file that exists is replaced.
void configure_file_chooser(QFileDialog& dialog, const std::string& title, const FileFilter& filter,
                            FileChooserKind kind);

// The folder to start a chooser in for a path: the path's nearest folder that exists; empty when path is empty.
QString existing_folder_of(const QString& path);

// The chooser starts in the file's folder (or its nearest existing parent), with the file's name proposed.
void start_file_chooser_at(QFileDialog& dialog, const std::string& file);

}  // namespace tolvmm
