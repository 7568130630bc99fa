// The processors this process may run on.
#pragma once

namespace tolvmm::platform {

// The processors the system lets this process use (its affinity: taskset or a container's limit narrow it), at
// least 1; the number of processors the system reports where it cannot tell.
unsigned usable_cpus();

}  // namespace tolvmm::platform
