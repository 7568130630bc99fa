// tolvmm games: the games file of the ROM folder as a run takes it, to standard output or a file.
#pragma once

#include <string>
#include <vector>

#include "builder/games_file.h"
#include "builder/reporter.h"
#include "builder/same_file.h"

namespace tolvmm {

// Passes every event of a run on to next, keeping the file name and the title before numbering of each game prepared:
// the games a menu of that run takes, in its order.
class GamesCollector : public Reporter {
 public:
  explicit GamesCollector(Reporter& next) : next_(next) {}
  void report(const Event& event) override;
  bool cancelled() override { return next_.cancelled(); }
  const std::vector<GameLine>& games() const { return games_; }

 private:
  Reporter& next_;
  std::vector<GameLine> games_;
};

// Writes the games file text to standard output (to empty) or to the file to, which it replaces only once the new one
// is complete and never when it is one of inputs. False when it was not written, with the reason on standard error.
bool write_games_output(const std::string& to, const std::string& text, const std::vector<RoleFile>& inputs);

}  // namespace tolvmm
