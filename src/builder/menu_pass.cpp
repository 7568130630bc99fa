// The menu pass: each game opened, looked up, tested for the iNES signature, titled, and listed or written.
#include "builder/menu_pass.h"

#include <cstring>

#include "builder/menu_writer.h"
#include "builder/same_file.h"
#include "builder/title.h"
#include "settings/program_dir.h"
#include "ui/log.h"

namespace {

constexpr const char* kTestingMenu = "Testing Menu Output...........\r\n";
constexpr const char* kDone = "Done!\r\n";
constexpr const char* kAddingWithVars = "Adding Rom %s - Variables |%i|%i\r\n";
constexpr const char* kAdding = "Adding Rom %s\r\n";
constexpr const char* kAddingUnknown = "Adding Rom %s - ROM UNKNOWN TO DATABASE\r\n";
// romfile as configured, then the role of the input it is ("the emulator image").
constexpr const char* kOutputIsInput = "Error creating %s file, it is %s\r\n";

// The display name holds at most this many characters; only the first 29 after the extension cuts reach a title.
constexpr std::size_t kDisplayNameMax = 199;

constexpr unsigned char kInesSignature[4] = {'N', 'E', 'S', 0x1A};

bool is_ines(const RomSource& source) {
  return source.first_chunk.size() >= sizeof kInesSignature &&
         std::memcmp(source.first_chunk.data(), kInesSignature, sizeof kInesSignature) == 0;
}

void log_added(const Settings& settings, const char* title, const DatabaseEntry& entry) {
  if (entry.has_vars) {
    log_message(kAddingWithVars, title, entry.var1, entry.var2);
  } else if (!entry.in_database && settings.usevars) {
    log_message(kAddingUnknown, title);
  } else {
    log_message(kAdding, title);
  }
}

}  // namespace

SourceResult prepare_game(RunState& run, const std::string& name, bool use_vars, PreparedGame& game) {
  game.display_name = name.substr(0, kDisplayNameMax);
  game.entry = DatabaseEntry{};
  const SourceResult opened = open_source(run.settings.rompath, name, game.source);
  if (opened != SourceResult::Opened) return opened;
  if (use_vars && run.settings.usevars) lookup_variables(run.vars, game.source.crc, game.entry);
  if (run.settings.lookupname) {
    lookup_name(run.vars, game.source.crc, game.entry);
    if (game.entry.name_found) game.display_name = game.entry.name;
  }
  return SourceResult::Opened;
}

bool menu_start(RunState& run) {
  if (run.mode == RunMode::MakeRom) {
    // Before anything is written: the output may be no file the run reads, by whatever name or link it is reached.
    const std::string output = resolve_path(run.settings.romfile);
    const auto inputs = make_rom_inputs(run.settings, run.settings_file, run.names);
    if (const char* role = same_file_role(output, inputs)) {
      log_message(kOutputIsInput, run.settings.romfile.c_str(), role);
      return false;
    }
    return writer_start(run.settings, run.writer);
  }
  log_message(kTestingMenu);
  return true;
}

bool menu_pass(RunState& run, const std::string& name) {
  PreparedGame game;
  const SourceResult opened = prepare_game(run, name, true, game);
  if (opened == SourceResult::Fatal) return false;
  if (opened == SourceResult::Skipped) return true;

  bool ok = true;
  // Anything that is not an iNES image is dropped without a word and without using a number.
  if (is_ines(game.source)) {
    MenuEntryHeader header;
    header.title = build_title(game.display_name, run.counter, game.source.size, run.settings);
    if (run.mode == RunMode::ListMenu) {
      log_message("%s\r\n", header.title.data());
    } else {
      header.size = game.source.size;
      header.var1 = game.entry.var1;
      header.var2 = game.entry.var2;
      ok = writer_add_entry(run.writer, header, game.source);
      if (ok) log_added(run.settings, header.title.data(), game.entry);
    }
    if (ok) ++run.counter;
  }
  close_source(game.source);
  return ok;
}

bool menu_end(RunState& run) {
  if (run.mode == RunMode::MakeRom) return writer_finish(run.settings, run.writer);
  log_message(kDone);
  return true;
}

void menu_abort(RunState& run) {
  if (run.mode == RunMode::MakeRom) writer_abort(run.settings, run.writer);
}
