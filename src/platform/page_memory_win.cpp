// Whole pages on Windows: reserved and committed at once, released whole.
#include "platform/page_memory.h"

#ifdef _WIN32
#include <windows.h>

namespace tolvmm::platform {

void* allocate_pages(std::size_t size) {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void release_pages(void* at, std::size_t) {
  if (at != nullptr) ::VirtualFree(at, 0, MEM_RELEASE);
}

}  // namespace tolvmm::platform
#endif
