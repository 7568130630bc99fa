// Help: open the readme, or say where the project lives when the readme is missing.
#include "ui/window/help.h"

#include <cstdio>

#include "platform/file_open.h"
#include "settings/program_dir.h"
#include "version.h"

using namespace tolvmm;

namespace {

constexpr const char* kReadmeMissing = "Unable To Find Readme.txt help file";

}  // namespace

std::string about_text() {
  return std::string(
             "Tolvane Menu Maker Version " TOLVMM_VERSION_SHORT "\r\nby Orvald/Kessick\r\nHelp and more info in readme.txt\r\n"
             "Latest version at\r\n") +
         kProjectWebAddress + "\r\n";
}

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
