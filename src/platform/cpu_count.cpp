// The usable processors on POSIX systems: the process's affinity mask where the system has one.
#include "platform/cpu_count.h"

#ifndef _WIN32
#include <sched.h>

#include <thread>

namespace tolvmm::platform {

unsigned usable_cpus() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned reported = std::thread::hardware_concurrency();
  return reported == 0 ? 1 : reported;
}

}  // namespace tolvmm::platform
#endif
