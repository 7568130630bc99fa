// Gathered writes: several byte ranges handed to a stream's file in one request, past the stream's buffer.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tolvmm::platform {

struct ByteRange {
  const void* data = nullptr;
  std::size_t size = 0;
};

// Flushes the stream, then writes the ranges to its file in order, whole (a write cut short, or interrupted by a
// signal, goes on where it stopped). False, with errno set, when the flush or a write failed.
bool write_gathered(std::FILE* file, const ByteRange* ranges, std::size_t count);

}  // namespace tolvmm::platform
