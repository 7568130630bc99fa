// The menu pass: each game opened, looked up, tested for the iNES signature, titled, and listed or written.
#include "builder/menu_pass.h"

#include <cstring>
#include <utility>

#include "builder/messages.h"
#include "builder/prepare_game.h"
#include "builder/same_file.h"
#include "builder/title.h"

namespace tolvmm {

namespace {

constexpr const char* kTestingMenu = "Testing Menu Output...........\r\n";
constexpr const char* kAddingWithVars = "Adding Rom %s - Variables |%i|%i\r\n";
constexpr const char* kAdding = "Adding Rom %s\r\n";
constexpr const char* kAddingUnknown = "Adding Rom %s - ROM UNKNOWN TO DATABASE\r\n";

constexpr unsigned char kInesSignature[4] = {'N', 'E', 'S', 0x1A};

bool is_ines(const RomSource& source) {
  return source.first_chunk.size() >= sizeof kInesSignature &&
         std::memcmp(source.first_chunk.data(), kInesSignature, sizeof kInesSignature) == 0;
}

void log_added(const Run& run, const char* title, const DatabaseEntry& entry) {
  if (entry.has_vars) {
    log_message(run.reporter, kAddingWithVars, title, entry.var1, entry.var2);
  } else if (!entry.in_database && run.settings.usevars) {
    log_message(run.reporter, kAddingUnknown, title);
  } else {
    log_message(run.reporter, kAdding, title);
  }
}

}  // namespace

bool MenuPass::start(Run& run) {
  if (output_ == Output::Rom) {
    // Before anything is written: the output may be no file the run reads, by whatever name or link it is reached.
    const std::string& output = run.inputs.output;
    if (const char* role = same_file_role(output, menu_rom_inputs(run))) {
      refuse_output(run.reporter, run.settings.romfile, output, role);
      return false;
    }
    if (!writer_start(run.inputs, run.settings, writer_, run.reporter)) return false;
    parts_.started(writer_);
    return true;
  }
  log_message(run.reporter, kTestingMenu);
  return true;
}

bool MenuPass::game(Run& run, VarsList& list, const std::string& name, OpenedGame& ahead) {
  PreparedGame game;
  const SourceResult opened = prepare_game(run, list, name, ahead, true, game);
  if (opened == SourceResult::Fatal) return false;
  if (opened == SourceResult::Skipped) return true;

  bool ok = true;
  // Anything that is not an iNES image is dropped without a word and without using a number.
  if (is_ines(game.source)) {
    if (output_ == Output::Rom && run.cart.split) {
      const PartStep step = parts_.before_entry(run, writer_, name, game.source.size, ok);
      if (!ok || step == PartStep::Skip) {
        ahead.source = std::move(game.source);
        return ok;
      }
      if (step == PartStep::NewPart) counter_ = 1;
    }
    MenuEntryHeader header;
    header.title = title_from_base(game.base_title, counter_, game.source.size, run.settings);
    run.reporter.report(GamePrepared{facts_of(name, game, header.title.data())});
    if (output_ == Output::Log) {
      log_message(run.reporter, "%s\r\n", header.title.data());
    } else {
      header.size = game.source.size;
      header.var1 = game.entry.var1;
      header.var2 = game.entry.var2;
      ok = writer_add_entry(writer_, header, game.source, run.reporter);
      if (ok) log_added(run, header.title.data(), game.entry);
    }
    if (ok) {
      ++counter_;
      parts_.added();
    }
  } else {
    run.reporter.report(GameSkipped{name, SkipReason::NotInes});
  }
  // Back to the frame, which closes it and keeps its buffer for a later game.
  ahead.source = std::move(game.source);
  return ok;
}

bool MenuPass::end(Run& run) {
  if (output_ == Output::Rom) {
    if (parts_.split()) return parts_.finish(run, writer_);
    if (!writer_finish(run.settings, writer_, run.reporter, run.cart.size)) return false;
    run.reporter.report(RomWritten{writer_.output.path, writer_.length});
    if (run.cart.split) report_earlier_parts(run.reporter, earlier_parts(writer_.output.path, 0));
    return true;
  }
  log_message(run.reporter, kDone);
  return true;
}

void MenuPass::abort(Run& run) {
  writer_abort(writer_, run.reporter);
  parts_.abort(run.reporter);
}

}  // namespace tolvmm
