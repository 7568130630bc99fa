// A reporter that holds what it is told, to be told again later, in the same order, to the reporter of the run.
#pragma once

#include <vector>

#include "builder/reporter.h"

namespace tolvmm {

// A game opened ahead on a worker thread reports here; the run's own reporter hears it at the game's turn, on the
// run's thread, exactly as if the game had been opened there and then.
class DeferredReport : public Reporter {
 public:
  void report(const Event& event) override { held_.push_back(event); }

  // Tells reporter everything held, in order, and forgets it.
  void replay(Reporter& reporter);

 private:
  std::vector<Event> held_;
};

}  // namespace tolvmm
