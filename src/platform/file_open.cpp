// Files by their UTF-8 names on POSIX systems, where names are bytes and reach the system as they are.
#include "platform/file_open.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// What a file created the ordinary way would get; mkostemp makes it readable by its owner only. The mask can only be
// read by setting it; it is put back at once, and the core creates no files on other threads meanwhile.
mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* open_regular_file(const std::string& path, bool& not_regular) {
  not_regular = false;
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A socket cannot be opened at all.
    not_regular = errno == ENXIO;
    return nullptr;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    not_regular = known;
    ::close(fd);
    return nullptr;
  }
  // Reads then wait for the disk as any others do.
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) ::close(fd);
  return file;
}

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool sync_file(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

std::FILE* open_replacement(std::string& path, std::string& temp_path) {
  temp_path.clear();
  struct stat st {};
  // A link at path stays a link: the file it leads to is the one replaced.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr); real != nullptr) {
      path = real;
      std::free(real);
    }
  }
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // A device or pipe cannot be replaced by renaming (and must not be): it is written as it is.
  if (exists && !S_ISREG(st.st_mode)) return std::fopen(path.c_str(), "wb");

  std::string name = path + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The replacement keeps the permissions of the file it replaces. Should fchmod fail, the file is merely private.
  (void)::fchmod(fd, exists ? static_cast<mode_t>(st.st_mode & 0777) : creation_mode());
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    ::close(fd);
    ::unlink(name.c_str());
    return nullptr;
  }
  temp_path = name;
  return out;
}

}  // namespace platform
#endif
