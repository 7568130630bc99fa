// Files by their UTF-8 names on POSIX systems, where names are bytes and reach the system as they are.
#include "platform/file_open.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace platform {
namespace {

// Attempts at a free name before giving up; a clash needs another file of the same random name beside the output.
constexpr int kTempNameAttempts = 100;

// Creates a new file named base + six random characters, as a file created the ordinary way would be (0666 less the
// umask, which the system applies: it is never read or changed here). The name goes to name; -1 when none could be
// created.
int create_unique(const std::string& base, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    name = base;
    for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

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

  std::string name;
  const int fd = create_unique(path + ".", name);
  if (fd < 0) return nullptr;
  // The replacement keeps the permissions of the file it replaces. Should fchmod fail, it has the new file's.
  if (exists) (void)::fchmod(fd, static_cast<mode_t>(st.st_mode & 0777));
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
