// A reporter that keeps the facts of each game a run prepares and passes every event on.
#pragma once

#include <vector>

#include "builder/reporter.h"

namespace tolvmm {

// Between a run and its front end's reporter: the games of a List Menu run, in menu order, for a games file or the
// window's Games list, gathered on the run's own thread.
class PreparedGames : public Reporter {
 public:
  explicit PreparedGames(Reporter& next) : next_(next) {}
  void report(const Event& event) override {
    if (const auto* prepared = std::get_if<GamePrepared>(&event)) games_.push_back(prepared->game);
    next_.report(event);
  }
  bool cancelled() override { return next_.cancelled(); }
  const std::vector<GameFacts>& games() const { return games_; }

 private:
  Reporter& next_;
  std::vector<GameFacts> games_;
};

}  // namespace tolvmm
