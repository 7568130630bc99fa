// Memory taken from the system in whole pages, for the large buffers games are read into.
#pragma once

#include <cstddef>

namespace tolvmm::platform {

// size bytes (more than 0) of zeroed memory from the system itself, not from the heap: released, it goes straight
// back to the system, where the heap would keep what a thread freed for that thread's later use. nullptr when the
// system has none to give.
void* allocate_pages(std::size_t size);
// Gives back what allocate_pages gave, with the size it was asked for.
void release_pages(void* at, std::size_t size);

}  // namespace tolvmm::platform
