// Gathered writes through writev on POSIX systems; on Windows each range goes through the stream, then is flushed.
#include "platform/gathered_write.h"

#ifndef _WIN32
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace tolvmm::platform {

bool write_gathered(std::FILE* file, const ByteRange* ranges, std::size_t count) {
  if (std::fflush(file) != 0) return false;
#ifndef _WIN32
  constexpr std::size_t kMaxRanges = 16;
  iovec parts[kMaxRanges];
  const int fd = ::fileno(file);
  while (count > 0) {
    std::size_t n = 0;
    for (; n < std::min(count, kMaxRanges); ++n) {
      parts[n].iov_base = const_cast<void*>(ranges[n].data);
      parts[n].iov_len = ranges[n].size;
    }
    const ssize_t wrote = ::writev(fd, parts, static_cast<int>(n));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // What was written is taken off the front; an empty range left at the front is passed over.
    std::size_t done = static_cast<std::size_t>(wrote);
    std::size_t i = 0;
    for (; i < n && done >= ranges[i].size; ++i) done -= ranges[i].size;
    if (wrote == 0 && i == 0) {
      errno = EIO;
      return false;
    }
    ranges += i;
    count -= i;
    if (done > 0) {
      // The first range left was written in part: the rest of it goes on its own, then the others.
      const ByteRange rest{static_cast<const unsigned char*>(ranges[0].data) + done, ranges[0].size - done};
      if (!write_gathered(file, &rest, 1)) return false;
      ++ranges;
      --count;
    }
  }
  return true;
#else
  for (std::size_t i = 0; i < count; ++i) {
    if (ranges[i].size > 0 && std::fwrite(ranges[i].data, 1, ranges[i].size, file) != ranges[i].size) return false;
  }
  return std::fflush(file) == 0;
#endif
}

}  // namespace tolvmm::platform
