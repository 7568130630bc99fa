// tolvmm --json: the run's games, totals, changes and result gathered into one JSON document.
#include "cli/json_report.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <exception>
#include <utility>

#include "settings/setting_fields.h"
#include "version.h"

namespace tolvmm {

namespace {

// Keys in the order they are set: the order the README lists them.
using json = nlohmann::ordered_json;

constexpr auto kReplace = json::error_handler_t::replace;

// The text with U+FFFD for each sequence that is not UTF-8; valid tells whether there was none. (Replacing and
// dropping the bad sequences give the same text exactly when there are none.)
std::string as_utf8(const std::string& bytes, bool& valid) {
  const json text = bytes;
  const std::string replaced = text.dump(-1, ' ', false, kReplace);
  valid = replaced == text.dump(-1, ' ', false, json::error_handler_t::ignore);
  return json::parse(replaced).get<std::string>();
}

// Names are bytes. A text that is not UTF-8 is written replaced, and its bytes as hex beside it under key + "_bytes",
// so that a script can find the file again.
void put_text(json& object, const std::string& key, const std::string& bytes) {
  bool valid = true;
  object[key] = as_utf8(bytes, valid);
  if (valid) return;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  object[key + "_bytes"] = hex;
}

// One game of the document: its file, what became of it, and its facts and alerts where it has them.
json game_object(const std::string& file, const std::optional<GameFacts>& facts,
                 const std::optional<SkipReason>& skipped, const std::vector<AlertKind>& raised,
                 const std::string& command) {
  json game;
  put_text(game, "file", file);
  if (skipped) {
    game["status"] = "skipped";
    game["skipped"] = skip_reason_name(*skipped);
  } else if (facts) {
    game["status"] = "prepared";
  } else if (command == "list") {
    game["status"] = "listed";
  } else if (command == "size") {
    game["status"] = "counted";
  } else {
    game["status"] = "stopped";
  }
  if (facts) {
    const GameFacts& f = *facts;
    put_text(game, "display_name", f.display_name);
    if (!f.title.empty()) put_text(game, "title", f.title);
    if (command == "menu" || command == "make") game["title_from"] = title_source_name(f.title_source);
    game["size"] = f.size;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08" PRIx32, f.crc);
    game["crc"] = crc;
    // Looked up by a menu pass only.
    if (command == "menu" || command == "make") game["in_database"] = f.in_database;
    if (f.name_found) put_text(game, "database_name", f.database_name);
    if (f.has_vars) game["variables"] = {f.var1, f.var2};
    game["mapper"] = f.mapper;
  }
  if (command == "check" && facts) {
    json alerts = json::array();
    for (const AlertKind kind : raised) alerts.push_back(alert_kind_name(kind));
    game["alerts"] = alerts;
  }
  return game;
}

}  // namespace

template <typename F>
void JsonReport::record(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    failed_ = true;
  }
}

JsonReport::Game* JsonReport::current(const std::string& file) {
  if (!games_.empty() && games_.back().file == file) return &games_.back();
  games_.push_back(Game{file, {}, {}, {}});
  return &games_.back();
}

void JsonReport::report(const Event& event) {
  visit_event(
      event, [&](const LogMessage& e) { record([&] { log_.append(e.text); }); },
      [&](const RunStarted& e) {
        found_ = e.games;
        left_out_ = e.left_out;
      },
      [&](const GameFound& e) { record([&] { games_.push_back(Game{e.file, {}, {}, {}}); }); },
      [&](const GamePrepared& e) { record([&] { current(e.game.file)->facts = e.game; }); },
      [&](const GameSkipped& e) { record([&] { current(e.file)->skipped = e.why; }); },
      [&](const AlertRaised& e) { record([&] { current(e.file)->alerts.push_back(e.kind); }); },
      // The document has the totals of the walk, not its steps; the log says "Cancelled" and run_ended its result.
      [](const Progress&) {}, [](const RunCancelled&) {},
      [&](const SettingChanged& e) { record([&] { changes_.push_back(e.change); }); },
      [&](const SizeReported& e) { size_ = e.size; },
      [&](const FileLeftBehind& e) { record([&] { left_behind_.push_back(e.path); }); },
      [&](const ProblemMet& e) { record([&] { problems_.push_back(e.problem); }); },
      [&](const RomWritten& e) { record([&] { rom_.emplace(e.path, e.length); }); },
      [&](const PartWritten& e) { record([&] { parts_.push_back(e.part); }); },
      [&](const RunEnded& e) { succeeded_ = e.succeeded; });
  next_.report(event);
}

bool JsonReport::document(std::string& out, std::string& error) const {
  if (failed_) {
    error = "the run's report did not fit in memory";
    return false;
  }
  try {
    json doc;
    doc["program"] = "tolvmm";
    doc["version"] = TOLVMM_VERSION;
    doc["command"] = command_;
    doc["succeeded"] = succeeded_;
    if (found_) {
      doc["games_found"] = *found_;
      doc["left_out"] = *left_out_;
    }
    json games = json::array();
    for (const Game& g : games_) games.push_back(game_object(g.file, g.facts, g.skipped, g.alerts, command_));
    doc["games"] = games;
    if (size_) {
      json size;
      size["games"] = size_->games;
      size["total"] = size_->total;
      if (size_->padded) size["padded_total"] = size_->padded_total;
      size["too_big"] = size_->too_big;
      doc["size"] = size;
    }
    if (rom_) {
      json rom;
      put_text(rom, "path", rom_->first);
      rom["length"] = rom_->second;
      doc["rom_written"] = rom;
    }
    // A set split into parts: in make, the parts in place; in size, the parts it would be written in.
    if (!parts_.empty()) {
      json parts = json::array();
      for (const PartReport& p : parts_) {
        json part;
        put_text(part, "file", p.path);
        part["games"] = p.games;
        part["bytes"] = p.bytes;
        parts.push_back(part);
      }
      doc["parts"] = parts;
    }
    json changes = json::array();
    for (const SettingChange& c : changes_) {
      json change;
      change["key"] = setting_key(c);
      if (c.switch_field != nullptr) {
        change["value"] = c.on;
      } else {
        put_text(change, "value", c.value);
      }
      changes.push_back(change);
    }
    doc["settings_changed"] = changes;
    json files = json::array();
    for (const std::string& path : left_behind_) {
      json file;
      put_text(file, "path", path);
      files.push_back(file);
    }
    doc["files_left_behind"] = files;
    json problems = json::array();
    for (const Problem& p : problems_) {
      json problem;
      problem["kind"] = p.kind == ProblemKind::Warning ? "warning" : "failure";
      put_text(problem, "what", p.what);
      put_text(problem, "path", p.path);
      put_text(problem, "reason", p.reason);
      problems.push_back(problem);
    }
    doc["problems"] = problems;
    put_text(doc, "log", log_);
    out = doc.dump(2, ' ', false, kReplace) + "\n";
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool JsonReport::write(std::FILE* out) const {
  std::string text, error;
  if (!document(text, error)) {
    std::fprintf(stderr, "tolvmm: unable to make the JSON report: %s\n", error.c_str());
    return false;
  }
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0) return true;
  std::fprintf(stderr, "tolvmm: cannot write to standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return false;
}

}  // namespace tolvmm
