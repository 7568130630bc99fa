// The menu pass of List Menu and Make Rom.
#pragma once

#include <string>

#include "builder/menu_parts.h"
#include "builder/menu_writer.h"
#include "builder/reporter.h"
#include "builder/run_pass.h"
#include "database/vars_list.h"

namespace tolvmm {

// List Menu logs each title; Make Rom writes each entry into the menu ROM.
class MenuPass : public RunPass {
 public:
  enum class Output { Log, Rom };
  explicit MenuPass(Output output) : output_(output) {}

  bool scans_first() const override { return output_ == Output::Rom; }
  bool start(Run& run) override;
  bool uses_database() const override { return true; }
  bool opens_games() const override { return true; }
  bool uses_images() const override { return output_ == Output::Rom; }
  bool game(Run& run, VarsList& list, const std::string& name, OpenedGame& opened) override;
  std::uint64_t bytes_written() const override { return parts_.finished_bytes() + writer_.length; }
  bool end(Run& run) override;
  void abort(Run& run) override;

 private:
  Output output_;
  int counter_ = 1;  // the number of the next entry
  MenuWriter writer_;
  MenuParts parts_;  // when the run splits its set (run.cart.split)
};

}  // namespace tolvmm
