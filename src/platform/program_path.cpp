// The running program's path, from the system's own record of the executable.
#include "platform/program_path.h"

#ifndef _WIN32
#include <unistd.h>

#include <climits>
#include <vector>

namespace tolvmm::platform {

std::string program_path() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tolvmm::platform
#endif
