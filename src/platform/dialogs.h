// What the core and the window ask of the desktop: message boxes, choosers, opening a document.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct FileFilter {
  std::string description;  // "Splash File (*.raw)"
  std::string pattern;      // "*.raw"
};

// Each front end installs its own realisation; without one, warnings go to stderr, choosers answer "cancel" and
// documents are handed to the desktop's opener.
struct DialogHooks {
  std::function<void(const std::string& text, const std::string& caption)> warning;
  // On entry path names where the chooser starts (empty: where the desktop likes). True with the chosen folder in
  // path; false when cancelled.
  std::function<bool(const std::string& prompt, std::string& path)> pick_folder;
  // On entry path names the file the chooser starts at (empty: where the desktop likes). True with the chosen file's
  // full path; false when cancelled. The title may be empty.
  std::function<bool(const std::string& title, const FileFilter& filter, std::string& path)> pick_file;
  // As pick_file, but a chooser for saving: it asks before a chosen file that exists is replaced.
  std::function<bool(const std::string& title, const FileFilter& filter, std::string& path)> pick_save_file;
  std::function<void(const std::string& path)> open_document;
};

void set_dialog_hooks(DialogHooks hooks);

void show_warning(const std::string& text, const std::string& caption);
bool pick_folder(const std::string& prompt, std::string& path);
bool pick_file(const std::string& title, const FileFilter& filter, std::string& path);
bool pick_save_file(const std::string& title, const FileFilter& filter, std::string& path);
void open_document(const std::string& path);

}  // namespace platform
