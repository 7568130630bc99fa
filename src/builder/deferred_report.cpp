// The events held, told again in order.
#include "builder/deferred_report.h"

#include <utility>

namespace tolvmm {

void DeferredReport::replay(Reporter& reporter) {
  std::vector<Event> held;
  held.swap(held_);
  for (const Event& event : held) reporter.report(event);
}

}  // namespace tolvmm
