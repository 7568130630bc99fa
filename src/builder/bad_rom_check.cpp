// Check Bad: each game looked up by name and tested for unknown, bad or over dumps and unsupported mappers.
#include "builder/bad_rom_check.h"

#include <utility>

#include "builder/prepare_game.h"
#include "builder/messages.h"
#include "database/mappers.h"

namespace tolvmm {

namespace {

constexpr const char* kChecking = "Checking For Bad Roms...........\r\n";
constexpr const char* kUnableToCheck = "Unable to check for bad roms\r\n";
constexpr const char* kUnknown = "%s | Alert - Unknown ROM!\r\n";
constexpr const char* kBadDump = "%s | %s | Alert - Bad Dump!\r\n";
constexpr const char* kOverDump = "%s | %s | Alert - Over Dump!\r\n";
constexpr const char* kMapper = "%s | %s | Alert - May Use Unsupported Mapper - %i!\r\n";
constexpr const char* kNoBadRoms = "No bad roms found\r\n";

}  // namespace

bool CheckPass::start(Run& run) {
  log_message(run.reporter, kChecking);
  change_switch(run.settings, &Settings::lookupname, true, run.reporter);
  return true;
}

bool CheckPass::before_walk(Run& run, bool list_open) {
  if (list_open) return true;
  log_message(run.reporter, kUnableToCheck);
  return false;
}

bool CheckPass::game(Run& run, VarsList& list, const std::string& name, OpenedGame& ahead) {
  PreparedGame game;
  const SourceResult opened = prepare_game(run, list, name, ahead, false, game);
  if (opened == SourceResult::Fatal) return false;
  if (opened == SourceResult::Skipped) return true;
  run.reporter.report(GamePrepared{facts_of(name, game, "")});

  // The file name is shown whole, even beyond the 199 characters a display name holds.
  const char* file = name.c_str();
  const char* shown = game.display_name.c_str();
  const auto alert = [&](AlertKind kind) {
    ++alerts_;
    run.reporter.report(AlertRaised{name, kind});
  };
  if (!game.entry.name_found) {
    log_message(run.reporter, kUnknown, file);
    alert(AlertKind::UnknownRom);
  }
  if (game.display_name.find("[b") != std::string::npos) {
    log_message(run.reporter, kBadDump, file, shown);
    alert(AlertKind::BadDump);
  }
  if (game.display_name.find("[o") != std::string::npos) {
    log_message(run.reporter, kOverDump, file, shown);
    alert(AlertKind::OverDump);
  }
  if (!is_supported_mapper(game.mapper)) {
    log_message(run.reporter, kMapper, file, shown, game.mapper);
    alert(AlertKind::UnsupportedMapper);
  }
  // Back to the frame, which closes it and keeps its buffer for a later game.
  ahead.source = std::move(game.source);
  return true;
}

bool CheckPass::end(Run& run) {
  if (alerts_ == 0) log_message(run.reporter, kNoBadRoms);
  log_message(run.reporter, kDone);
  return true;
}

}  // namespace tolvmm
