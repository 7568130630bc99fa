// Save Log: the chooser, then the log text written byte for byte.
#include "ui/window/save_log.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

using namespace tolvmm;

namespace tolvmm {

namespace {

using tolvmm::ui::kUnableToSaveFile;

}  // namespace

bool save_log(Desktop& desktop, const std::string& text) {
  std::string path;
  if (!desktop.pick_save_file || !desktop.pick_save_file(kSaveLogTitle, kLogFileFilter, path) || path.empty())
    return true;

  // As bytes: the log already carries CR LF. The file is replaced only once the new one is complete, so a failed
  // save leaves an earlier file as it was.
  const std::string_view saved(text.data(), std::min(text.size(), kSaveLogMax));
  if (!platform::write_whole_file(path, saved, platform::FileText::bytes)) {
    if (desktop.warning) desktop.warning(kUnableToSaveFile, kErrorCaption);
    return false;
  }
  return true;
}

}  // namespace tolvmm
