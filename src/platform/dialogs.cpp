// The default realisation of the desktop requests, used by the command line and replaced by the window.
#include "platform/dialogs.h"

#include <cstdio>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#else
#include <windows.h>
#include <shellapi.h>

#include "platform/utf16.h"
#endif

namespace platform {
namespace {

DialogHooks& hooks() {
  static DialogHooks h;
  return h;
}

void default_open_document(const std::string& path) {
#ifndef _WIN32
  // The path is one argument of its own: no shell ever reads it.
  char opener[] = "xdg-open";
  std::string arg = path;
  char* argv[] = {opener, arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
#else
  // The shell opens the document with the program registered for its kind, as a double click would.
  ::ShellExecuteW(nullptr, L"open", to_utf16(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
#endif
}

}  // namespace

void set_dialog_hooks(DialogHooks h) { hooks() = std::move(h); }

void show_warning(const std::string& text, const std::string& caption) {
  if (hooks().warning) {
    hooks().warning(text, caption);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

bool pick_folder(const std::string& prompt, std::string& path) {
  return hooks().pick_folder ? hooks().pick_folder(prompt, path) : false;
}

bool pick_file(const std::string& title, const FileFilter& filter, std::string& path) {
  return hooks().pick_file ? hooks().pick_file(title, filter, path) : false;
}

bool pick_save_file(const std::string& title, const FileFilter& filter, std::string& path) {
  return hooks().pick_save_file ? hooks().pick_save_file(title, filter, path) : false;
}

void open_document(const std::string& path) {
  if (hooks().open_document) {
    hooks().open_document(path);
    return;
  }
  default_open_document(path);
}

}  // namespace platform
