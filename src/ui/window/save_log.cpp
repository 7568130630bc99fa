// Save Log: the chooser, then the log text written byte for byte.
#include "ui/window/save_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/file_open.h"

using namespace tolvmm;

namespace tolvmm {

namespace {

using tolvmm::ui::kUnableToSaveFile;

}  // namespace

bool save_log(Desktop& desktop, const std::string& text) {
  std::string path;
  if (!desktop.pick_save_file || !desktop.pick_save_file(kSaveLogTitle, kLogFileFilter, path) || path.empty())
    return true;

  // Binary mode: the log already carries CR LF, which a text-mode stream would turn into CR CR LF on Windows.
  std::FILE* out = platform::open_file(path, "wb");
  bool ok = out != nullptr;
  if (ok) {
    const std::size_t size = std::min(text.size(), kSaveLogMax);
    ok = std::fwrite(text.data(), 1, size, out) == size;
    ok = std::fclose(out) == 0 && ok;
  }
  if (!ok) {
    if (desktop.warning) desktop.warning(kUnableToSaveFile, kErrorCaption);
    return false;
  }
  return true;
}

}  // namespace tolvmm
