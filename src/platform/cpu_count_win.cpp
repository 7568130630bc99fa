// The usable processors on Windows: the processors of the process's affinity mask.
#include "platform/cpu_count.h"

#ifdef _WIN32
#include <windows.h>

#include <bitset>
#include <thread>

namespace tolvmm::platform {

unsigned usable_cpus() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  }
  const unsigned reported = std::thread::hardware_concurrency();
  return reported == 0 ? 1 : reported;
}

}  // namespace tolvmm::platform
#endif
