// Regular files for positioned reads on POSIX systems: open and fstat.
#include "platform/regular_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace tolvmm::platform {

RegularOpen open_regular(const std::string& path, RegularFile& file) {
  close_regular(file);
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait for one. A regular file's reads take no notice
  // of the flag, so it stays: reads wait for the disk as any others do.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A socket cannot be opened at all.
    return errno == ENXIO ? RegularOpen::NotRegular : RegularOpen::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return RegularOpen::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return RegularOpen::NotRegular;
  }
  file.handle.value = fd;
  file.length = static_cast<std::uint64_t>(st.st_size);
  return RegularOpen::Opened;
}

void close_regular(RegularFile& file) {
  if (file.handle.value >= 0) ::close(static_cast<int>(file.handle.value));
  file = RegularFile{};
}

std::size_t read_once(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle.value), buffer, size, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

}  // namespace tolvmm::platform
#endif
