// List Roms: a line for each name of the folder.
#include "builder/list_pass.h"

#include "builder/messages.h"

namespace tolvmm {

namespace {

constexpr const char* kListing = "Listing roms in %s...........\r\n";

}  // namespace

bool ListPass::start(Run& run) {
  log_message(run.reporter, kListing, run.settings.rompath.c_str());
  return true;
}

bool ListPass::game(Run& run, VarsList&, const std::string& name, OpenedGame&) {
  log_message(run.reporter, "%s\r\n", name.c_str());
  return true;
}

bool ListPass::end(Run& run) {
  log_message(run.reporter, kDone);
  return true;
}

}  // namespace tolvmm
