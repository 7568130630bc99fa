// Reads at a given position of an open file, from several threads at once, leaving the stream's own reads alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tolvmm::platform {

// The system's own handle of a stream's file: a descriptor on POSIX systems, a HANDLE on Windows.
struct ReadHandle {
  std::intptr_t value = -1;
};

// The handle of the stream's file; false when the stream has none (a stream in memory, for one).
bool read_handle_of(std::FILE* file, ReadHandle& handle);

// Reads up to size bytes of the file from at on into buffer, and returns how many it read: fewer than size only at the
// end of the file or at a read error, which sets failed. The bytes before an error are read all the same. Safe to call
// from several threads on one handle; on POSIX systems the file's position is left as it was, on Windows it is moved
// (a stream seeks before its next read anyway).
std::size_t read_at(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed);

}  // namespace tolvmm::platform
