// The recording reporter's lines.
#include "support/recording_reporter.h"

#include <cstdio>

#include "settings/setting_fields.h"

using namespace tolvmm;

namespace fixtures {

// Turns each typed event of a run into one line of text, so that a test can compare a whole run as
// a list of strings. The reporter picks a handler by the event's type. Log messages go to the log
// text alone and add no line, while prepared games and changed settings also leave a copy of their
// data beside the line. The line for a prepared game is built by a function of its own that tests
// can call too, so expected and recorded lines share one layout.
std::string prepared_line(const GameFacts& g) {
  // Eight hex digits and the terminating zero; shorter values are padded, so 0x1a2b reads
  // 00001a2b.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(g.crc));
  std::string line = "game_prepared " + g.file + " | shown " + g.display_name + " | title " + g.title + " | size " +
                     std::to_string(g.size) + " | crc " + crc + " | mapper " + std::to_string(g.mapper);
  // The optional parts keep this order, and an absent one leaves no trace: var1 3 and var2 0 alone
  // add " | vars 3,0".
  if (g.in_database) line += " | in database";
  if (g.has_vars) line += " | vars " + std::to_string(g.var1) + "," + std::to_string(g.var2);
  if (g.name_found) line += " | name " + g.database_name;
  return line;
}

void RecordingReporter::report(const Event& event) {
  visit_event(
      event, [&](const LogMessage& m) { log.append(m.text); },
      [&](const RunStarted& e) {
        // Games left out are named only when there are some: 2 games and none left out read
        // "run_started 2".
        events.push_back("run_started " + std::to_string(e.games) +
                         (e.left_out > 0 ? " | left out " + std::to_string(e.left_out) : ""));
      },
      [&](const GameFound& e) { events.push_back("game_found " + e.file); },
      [&](const GamePrepared& e) {
        games.push_back(e.game);
        events.push_back(prepared_line(e.game));
      },
      [&](const GameSkipped& e) { events.push_back("game_skipped " + e.file + " " + skip_reason_name(e.why)); },
      [&](const AlertRaised& e) { events.push_back("alert " + e.file + " " + alert_kind_name(e.kind)); },
      [&](const ProblemMet& e) {
        const Problem& p = e.problem;
        // Every kind other than Warning reads as "failure".
        events.push_back(std::string("problem ") + (p.kind == ProblemKind::Warning ? "warning " : "failure ") + p.what +
                         " " + p.path + ": " + p.reason);
      },
      [&](const Progress& e) {
        events.push_back("progress " + std::to_string(e.done) + "/" + std::to_string(e.total) + " " +
                         std::to_string(e.bytes_written));
      },
      [&](const SettingChanged& e) {
        changes.push_back(e.change);
        const char* key = setting_key(e.change);
        // A set switch_field marks a switch, shown as on or off; otherwise the change carries its
        // text in value.
        if (e.change.switch_field != nullptr) {
          events.push_back(std::string("setting ") + key + (e.change.on ? " on" : " off"));
        } else {
          events.push_back(std::string("setting ") + key + " " + e.change.value);
        }
      },
      [&](const SizeReported& e) {
        std::string line = "size games " + std::to_string(e.size.games) + " | total " + std::to_string(e.size.total);
        if (e.size.padded) line += " | padded " + std::to_string(e.size.padded_total);
        if (e.size.too_big) line += " | too big";
        events.push_back(line);
      },
      [&](const FileLeftBehind& e) { events.push_back("left_behind " + e.path); },
      [&](const RomWritten& e) { events.push_back("rom_written " + e.path + " " + std::to_string(e.length)); },
      [&](const PartWritten& e) {
        const tolvmm::PartReport& p = e.part;
        events.push_back("part " + std::to_string(p.index) + "/" + std::to_string(p.count) + " " + p.path + " " +
                         std::to_string(p.games) + " games " + std::to_string(p.bytes));
      },
      [&](const RunCancelled&) { events.push_back("cancelled"); },
      [&](const RunEnded& e) { events.push_back(e.succeeded ? "run_ended ok" : "run_ended failed"); });
}

void RecordingReporter::clear() {
  // All four are emptied together, so that games and changes keep matching the lines in events.
  log.clear();
  events.clear();
  games.clear();
  changes.clear();
}

}  // namespace fixtures
