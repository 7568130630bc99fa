// A reporter for tests: the whole log text, and every typed event as one line of text, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"

namespace fixtures {

using tolvmm::AlertKind;
using tolvmm::GameFacts;
using tolvmm::SettingChange;
using tolvmm::SizeReport;
using tolvmm::SkipReason;

// Events read as "run_started 2", "game_prepared a.nes | title ... | ...", "progress 1/2 3004", "setting usesplash
// off", "part 2/3 /abs/menu-2.gba 5 games 40960", "problem warning cannot open splash image /abs/splash.bin: No such file or directory", "run_ended ok"; tests
// compare the whole list.
class RecordingReporter : public tolvmm::Reporter {
 public:
  void message(std::string_view text) override { log.append(text); }
  void run_started(std::size_t games, std::size_t left_out) override;
  void game_found(const std::string& file) override;
  void game_prepared(const GameFacts& game) override;
  void game_skipped(const std::string& file, SkipReason why) override;
  void alert(const std::string& file, AlertKind kind) override;
  void progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) override;
  void setting_changed(const SettingChange& change) override;
  void size_reported(const SizeReport& size) override;
  void problem(const tolvmm::Problem& problem) override;
  void file_left_behind(const std::string& path) override;
  void rom_written(const std::string& path, std::uint64_t length) override;
  void part_written(const tolvmm::PartReport& part) override;
  void run_ended(bool succeeded) override;

  // Forgets everything recorded so far.
  void clear();

  std::string log;
  std::vector<std::string> events;
  std::vector<GameFacts> games;
  std::vector<SettingChange> changes;
};

// The game_prepared line RecordingReporter records for these facts.
std::string prepared_line(const GameFacts& game);

}  // namespace fixtures
