// Early writeback: having the system start writing a file's data to the disk while the file is still being written.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tolvmm::platform {

// Flushes the stream and asks the system to start writing the given range of the file to the disk, without waiting
// for it; the final sync then has little left to wait for. Advisory: a range that cannot be written back now is left
// to that sync, which reports any failure. A no-op where the system has no such request (Windows).
bool start_writeback(std::FILE* file, std::uint64_t from, std::uint64_t length);

}  // namespace tolvmm::platform
