// Help: open the readme, or say where the project lives when the readme is missing.
#include "ui/window/help.h"

#include <cstdio>

#include "platform/file_open.h"
#include "settings/program_dir.h"

using namespace tolvmm;

namespace tolvmm {

namespace {

using tolvmm::ui::kReadmeMissing;

}  // namespace

std::string about_text() { return tolvmm::ui::kAboutText; }

std::string readme_path() { return data_dir() + "readme.txt"; }

HelpShown show_help(Desktop& desktop, LogSink& log) {
  const std::string path = readme_path();
  std::FILE* in = platform::open_file(path, "r");
  if (in == nullptr) {
    if (desktop.warning) desktop.warning(kReadmeMissing, kErrorCaption);
    log.message(about_text());
    return HelpShown::ReadmeMissing;
  }
  std::fclose(in);
  return desktop.open_document && desktop.open_document(path) ? HelpShown::Opened : HelpShown::NotOpened;
}

}  // namespace tolvmm
