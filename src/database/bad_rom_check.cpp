// Check Bad: each game looked up by name and tested for unknown, bad or over dumps and unsupported mappers.
#include "database/bad_rom_check.h"

#include <algorithm>

#include "builder/menu_pass.h"
#include "ui/log.h"

namespace {

constexpr const char* kChecking = "Checking For Bad Roms...........\r\n";
constexpr const char* kUnableToCheck = "Unable to check for bad roms\r\n";
constexpr const char* kUnknown = "%s | Alert - Unknown ROM!\r\n";
constexpr const char* kBadDump = "%s | %s | Alert - Bad Dump!\r\n";
constexpr const char* kOverDump = "%s | %s | Alert - Over Dump!\r\n";
constexpr const char* kMapper = "%s | %s | Alert - May Use Unsupported Mapper - %i!\r\n";
constexpr const char* kNoBadRoms = "No bad roms found\r\n";
constexpr const char* kDone = "Done!\r\n";

bool is_supported(int mapper) {
  return std::find(kSupportedMappers.begin(), kSupportedMappers.end(), mapper) != kSupportedMappers.end();
}

}  // namespace

int mapper_number(const unsigned char* header, std::size_t size) {
  // An image too short to have bytes 6 and 7 reads them as zero, never as bytes of another game.
  const unsigned flags6 = size > 6 ? header[6] : 0;
  const unsigned flags7 = size > 7 ? header[7] : 0;
  return static_cast<int>((flags6 >> 4) | (flags7 & 0xF0));
}

bool check_start(RunState& run) {
  log_message(kChecking);
  run.settings.lookupname = true;
  settings_changed(run.settings);
  return true;
}

bool check_before_walk(RunState& run) {
  if (run.vars.file != nullptr) return true;
  log_message(kUnableToCheck);
  return false;
}

bool check_rom(RunState& run, const std::string& name) {
  PreparedGame game;
  const SourceResult opened = prepare_game(run, name, false, game);
  if (opened == SourceResult::Fatal) return false;
  if (opened == SourceResult::Skipped) return true;

  // The file name is shown whole, even beyond the 199 characters a display name holds.
  const char* file = name.c_str();
  const char* shown = game.display_name.c_str();
  if (!game.entry.name_found) {
    log_message(kUnknown, file);
    ++run.alerts;
  }
  if (game.display_name.find("[b") != std::string::npos) {
    log_message(kBadDump, file, shown);
    ++run.alerts;
  }
  if (game.display_name.find("[o") != std::string::npos) {
    log_message(kOverDump, file, shown);
    ++run.alerts;
  }
  const int mapper = mapper_number(game.source.header.data(), game.source.header.size());
  if (!is_supported(mapper)) {
    log_message(kMapper, file, shown, mapper);
    ++run.alerts;
  }
  close_source(game.source);
  return true;
}

bool check_end(RunState& run) {
  if (run.alerts == 0) log_message(kNoBadRoms);
  log_message(kDone);
  return true;
}
