// The folder and file choosers of the ".." buttons, over the desktop's requests.
#include "ui/window/choosers.h"

#include "settings/program_dir.h"
#include "settings/settings.h"

using namespace tolvmm;

namespace tolvmm {

namespace {

// The chooser's result buffer holds a path field: a longer path fails as the chooser itself would, changing nothing.
bool take(const std::string& chosen, std::string& field) {
  if (chosen.empty() || chosen.size() > kPathFieldMax) return false;
  field = chosen;
  return true;
}

}  // namespace

std::string chooser_start(const std::string& field) { return field.empty() ? field : resolve_path(field); }

bool choose_folder(Desktop& desktop, std::string& field) {
  std::string chosen = chooser_start(field);
  if (!desktop.pick_folder || !desktop.pick_folder(kRomPathPrompt, chosen)) return false;
  return take(chosen, field);
}

bool choose_file(Desktop& desktop, const FileFilter& filter, std::string& field) {
  std::string chosen = chooser_start(field);
  if (!desktop.pick_file || !desktop.pick_file("", filter, chosen)) return false;
  return take(chosen, field);
}

}  // namespace tolvmm
