// Whole pages on POSIX systems: an anonymous private mapping each.
#include "platform/page_memory.h"

#ifndef _WIN32
#include <sys/mman.h>

namespace tolvmm::platform {

void* allocate_pages(std::size_t size) {
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

void release_pages(void* at, std::size_t size) {
  if (at != nullptr) ::munmap(at, size);
}

}  // namespace tolvmm::platform
#endif
