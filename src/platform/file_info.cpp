// File lengths on POSIX systems.
#include "platform/file_info.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvmm::platform {

bool regular_file_length(const std::string& path, std::uint64_t& length) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  // Set after close, which may change errno itself; a failed open has already returned with its
  // own value.
  if (!ok) errno = 0;
  if (ok) length = static_cast<std::uint64_t>(st.st_size);
  return ok;
}

bool open_file_length(std::FILE* file, std::uint64_t& length) {
  struct stat st {};
  // Bytes still in the stream's buffer are not counted in st_size.
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace tolvmm::platform
#endif
