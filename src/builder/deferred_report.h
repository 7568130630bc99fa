// A reporter that holds what it is told, to be told again later, in the same order, to the reporter of the run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/reporter.h"

namespace tolvmm {

// A game opened ahead on a worker thread reports here; the run's own reporter hears it at the game's turn, on the
// run's thread, exactly as if the game had been opened there and then.
class DeferredReport : public Reporter {
 public:
  void message(std::string_view text) override;
  void run_started(std::size_t games, std::size_t left_out) override;
  void game_found(const std::string& file) override;
  void game_prepared(const GameFacts& game) override;
  void game_skipped(const std::string& file, SkipReason why) override;
  void alert(const std::string& file, AlertKind kind) override;
  void progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) override;
  void setting_changed(const SettingChange& change) override;
  void size_reported(const SizeReport& size) override;
  void file_left_behind(const std::string& path) override;
  void problem(const Problem& found) override;
  void rom_written(const std::string& path, std::uint64_t length) override;
  void part_written(const PartReport& part) override;
  void run_ended(bool succeeded) override;

  // Tells reporter everything held, in order, and forgets it.
  void replay(Reporter& reporter);

 private:
  std::vector<std::function<void(Reporter&)>> held_;
};

}  // namespace tolvmm
