// Positioned reads on POSIX systems: pread, which leaves the file's position alone.
#include "platform/positioned_read.h"

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace tolvmm::platform {

bool read_handle_of(std::FILE* file, ReadHandle& handle) {
  const int fd = file != nullptr ? ::fileno(file) : -1;
  if (fd < 0) return false;
  handle.value = fd;
  return true;
}

std::size_t read_at(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  std::size_t done = 0;
  while (done < size) {
    // A position that off_t cannot hold counts as the end of the file: the loop stops with what it
    // has, and failed stays as it was.
    if (at + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t got = ::pread(static_cast<int>(handle.value), static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    // Zero is the end of the file. A short read goes round again: 60 bytes got of 100 leaves 40 to
    // read from at + 60.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace tolvmm::platform
#endif
