// The List Roms pass: the sorted names of the ROM folder, nothing opened.
#pragma once

#include <string>

#include "builder/run_pass.h"

namespace tolvmm {

class ListPass : public RunPass {
 public:
  bool start(Run& run) override;
  bool uses_database() const override { return false; }
  bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) override;
  bool end(Run& run) override;
};

}  // namespace tolvmm
