// Save Log: the chooser, then the log text written byte for byte.
#include "ui/window/save_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/file_open.h"
#include "ui/log.h"

namespace {

constexpr const char* kUnableToSaveFile = "Unable To Save File";

}  // namespace

bool save_log() {
  std::string path;
  if (!platform::pick_save_file(kSaveLogTitle, kLogFileFilter, path) || path.empty()) return true;

  // Binary mode: the log already carries CR LF, which a text-mode stream would turn into CR CR LF on Windows.
  std::FILE* out = platform::open_file(path, "wb");
  bool ok = out != nullptr;
  if (ok) {
    const std::string& text = log_text();
    const std::size_t size = std::min(text.size(), kSaveLogMax);
    ok = std::fwrite(text.data(), 1, size, out) == size;
    ok = std::fclose(out) == 0 && ok;
  }
  if (!ok) {
    platform::show_warning(kUnableToSaveFile, "Error");
    return false;
  }
  return true;
}
