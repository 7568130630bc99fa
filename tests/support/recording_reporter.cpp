// The recording reporter's lines.
#include "support/recording_reporter.h"

#include <cstdio>

#include "settings/setting_fields.h"

using namespace tolvmm;

namespace fixtures {

namespace {

const char* name_of(SkipReason why) {
  switch (why) {
    case SkipReason::Unreadable:
      return "unreadable";
    case SkipReason::TooLarge:
      return "too_large";
    case SkipReason::OutOfMemory:
      return "out_of_memory";
    case SkipReason::ArchiveUnlisted:
      return "archive_unlisted";
    case SkipReason::NotInes:
      return "not_ines";
  }
  return "?";
}

const char* name_of(AlertKind kind) {
  switch (kind) {
    case AlertKind::UnknownRom:
      return "unknown_rom";
    case AlertKind::BadDump:
      return "bad_dump";
    case AlertKind::OverDump:
      return "over_dump";
    case AlertKind::UnsupportedMapper:
      return "unsupported_mapper";
  }
  return "?";
}

}  // namespace

std::string prepared_line(const GameFacts& g) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(g.crc));
  std::string line = "game_prepared " + g.file + " | shown " + g.display_name + " | title " + g.title + " | size " +
                     std::to_string(g.size) + " | crc " + crc + " | mapper " + std::to_string(g.mapper);
  if (g.in_database) line += " | in database";
  if (g.has_vars) line += " | vars " + std::to_string(g.var1) + "," + std::to_string(g.var2);
  if (g.name_found) line += " | name " + g.database_name;
  return line;
}

void RecordingReporter::run_started(std::size_t games_found, std::size_t left_out) {
  events.push_back("run_started " + std::to_string(games_found) +
                   (left_out > 0 ? " | left out " + std::to_string(left_out) : ""));
}

void RecordingReporter::game_found(const std::string& file) { events.push_back("game_found " + file); }

void RecordingReporter::game_prepared(const GameFacts& game) {
  games.push_back(game);
  events.push_back(prepared_line(game));
}

void RecordingReporter::game_skipped(const std::string& file, SkipReason why) {
  events.push_back("game_skipped " + file + " " + name_of(why));
}

void RecordingReporter::alert(const std::string& file, AlertKind kind) {
  events.push_back("alert " + file + " " + name_of(kind));
}

void RecordingReporter::problem(const tolvmm::Problem& p) {
  events.push_back(std::string("problem ") + (p.kind == tolvmm::ProblemKind::Warning ? "warning " : "failure ") + p.what +
                   " " + p.path + ": " + p.reason);
}

void RecordingReporter::progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total) + " " +
                   std::to_string(bytes_written));
}

void RecordingReporter::setting_changed(const SettingChange& change) {
  changes.push_back(change);
  const char* key = setting_key(change);
  if (change.switch_field != nullptr) {
    events.push_back(std::string("setting ") + key + (change.on ? " on" : " off"));
  } else {
    events.push_back(std::string("setting ") + key + " " + change.value);
  }
}

void RecordingReporter::size_reported(const SizeReport& size) {
  std::string line = "size games " + std::to_string(size.games) + " | total " + std::to_string(size.total);
  if (size.padded) line += " | padded " + std::to_string(size.padded_total);
  if (size.too_big) line += " | too big";
  events.push_back(line);
}

void RecordingReporter::file_left_behind(const std::string& path) { events.push_back("left_behind " + path); }
void RecordingReporter::rom_written(const std::string& path, std::uint64_t length) {
  events.push_back("rom_written " + path + " " + std::to_string(length));
}

void RecordingReporter::part_written(const tolvmm::PartReport& part) {
  events.push_back("part " + std::to_string(part.index) + "/" + std::to_string(part.count) + " " + part.path + " " +
                   std::to_string(part.games) + " games " + std::to_string(part.bytes));
}

void RecordingReporter::run_ended(bool succeeded) { events.push_back(succeeded ? "run_ended ok" : "run_ended failed"); }

void RecordingReporter::clear() {
  log.clear();
  events.clear();
  games.clear();
  changes.clear();
}

}  // namespace fixtures
