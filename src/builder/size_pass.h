// The Check Size pass: how large the menu ROM would be, with and without padding, from lengths alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/menu_split.h"
#include "builder/rom_source.h"
#include "builder/run_pass.h"

namespace tolvmm {

// The emulator image and the splash measured first, then each game by the rules open_source skips by (game_length),
// nothing read but lengths and archive directories; the totals logged and reported (SizeReported) at the end, with the
// parts of a split (run.cart.split) as Make Rom would deal the games by these lengths. The games are measured ahead,
// a batch at a time, on the run's jobs; each is told at its turn.
class SizePass : public RunPass {
 public:
  bool start(Run& run) override;
  bool uses_database() const override { return false; }
  void folder_unreadable(Run& run) override;
  // "No roms found in dir" comes with the totals, when no game was counted.
  void folder_scanned(Run&) override {}
  bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) override;
  bool end(Run& run) override;

 private:
  // Counted in 64 bits, so that a folder of any size is reported as it is.
  std::uint64_t total_ = 0;
  std::size_t counted_ = 0;
  // With run.cart.split: the parts the games counted are dealt into, and how many fit none.
  PartPlan plan_{0, kCartridgeBytes, false};
  std::size_t skipped_ = 0;
  // The games measured ahead: those of run.names from measured_from_ on (one that could not be is measured at its
  // turn), and the turn the walk is at.
  std::vector<std::optional<GameMeasure>> measured_;
  std::size_t measured_from_ = 0;
  std::size_t turn_ = 0;
};

}  // namespace tolvmm
