// The Check Bad pass: unknown games, bad and over dumps, and mappers the emulator may not support.
#pragma once

#include <string>

#include "builder/run_pass.h"

namespace tolvmm {

// Each game looked up by name (Check Bad turns lookupname on for the run) and tested; needs the variables list.
class CheckPass : public RunPass {
 public:
  bool start(Run& run) override;
  bool uses_database() const override { return true; }
  bool before_walk(Run& run, bool list_open) override;
  bool opens_games() const override { return true; }
  bool uses_images() const override { return false; }
  bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) override;
  bool end(Run& run) override;

 private:
  int alerts_ = 0;
};

}  // namespace tolvmm
