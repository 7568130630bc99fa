// Files by their UTF-8 names on POSIX systems, where names are bytes and reach the system as they are.
#include "platform/file_open.h"

#ifndef _WIN32
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/interrupt_cleanup.h"

namespace tolvmm::platform {
namespace {

// The temporary file's name stays short, whatever the length of the output's: any name the folder takes works.
constexpr const char* kTempPrefix = ".tolvmm-";
constexpr int kLinkAttempts = 100;
// As many links as the system follows in one name before it gives up (Linux: 40).
constexpr int kLinkSteps = 40;


// path up to and with its last '/'; empty for a name in the current folder.
std::string folder_prefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// New files get 0666 less the umask, as a file created the ordinary way would: the system applies the mask, which is
// never read or changed here (doing so is process-wide).
constexpr mode_t kNewFileMode = 0666;

// A new file in the folder with no name, or -1 where the system or the file system makes none.
int open_unnamed(const std::string& folder) {
#ifdef O_TMPFILE
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
#else
  (void)folder;
  return -1;
#endif
}

// Six letters and digits, different at each call; the system's random bytes, or the clock should it have none.
std::string random_suffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
    for (unsigned char& b : bytes) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string s;
  for (const unsigned char b : bytes) s += kAlphabet[b % (sizeof kAlphabet - 1)];
  return s;
}

// A new file named folder + kTempPrefix + six random characters (name receives it); -1 when none could be created.
int create_named(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < kLinkAttempts; ++attempt) {
    name = folder + kTempPrefix + random_suffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the unnamed file at fd a new unique name in the folder (name receives it). Through /proc, which any process
// may do; AT_EMPTY_PATH where /proc is not there, which needs more privilege on older systems.
bool link_unnamed(int fd, const std::string& folder, std::string& name) {
#ifdef O_TMPFILE
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kLinkAttempts; ++attempt) {
    name = folder + kTempPrefix + random_suffix();
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) break;
  }
#else
  (void)fd;
  (void)folder;
#endif
  name.clear();
  return false;
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool replaced_path(const std::string& path, std::string& target) {
  target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  // An existing end is named as the system names it, without links or "..".
  if (char* real = ::realpath(path.c_str(), nullptr); real != nullptr) {
    target = real;
    std::free(real);
    return true;
  }
  // Else the chain is followed link by link to the name at its end, which the replacement then creates, as cp does.
  for (int step = 0; step < kLinkSteps; ++step) {
    std::string next(PATH_MAX, '\0');
    const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
    if (length < 0) return false;
    if (length == 0 || static_cast<std::size_t>(length) >= next.size()) {
      errno = length == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    next.resize(static_cast<std::size_t>(length));
    target = next.front() == '/' ? next : folder_prefix(target) + next;
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
    // The folder it is to be made in, named as the system names it too, when there is one.
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
      if (char* real = ::realpath(target.substr(0, slash + 1).c_str(), nullptr); real != nullptr) {
        const std::string folder = real;
        std::free(real);
        target = folder + (folder.back() == '/' ? "" : "/") + target.substr(slash + 1);
      }
    }
    return true;
  }
  errno = ELOOP;
  return false;
}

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

bool remove_file(const std::string& path) { return std::remove(path.c_str()) == 0 || errno == ENOENT; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool sync_file(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

bool open_replacement(const std::string& path, Replacement& file, ReplacementName naming) {
  discard_replacement(file);
  file = Replacement{};
  // A link at path stays a link: the file it leads to is the one replaced, or created where it does not exist yet.
  if (!replaced_path(path, file.path)) {
    file.error = errno;
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(file.path.c_str(), &st) == 0;
  // A device or pipe cannot be replaced by renaming (and must not be): it is written as it is.
  if (exists && !S_ISREG(st.st_mode)) {
    file.direct = true;
    file.out = std::fopen(file.path.c_str(), "wb");
    if (file.out == nullptr) file.error = errno;
    return file.out != nullptr;
  }

  const std::string folder = folder_prefix(file.path);
  int fd = naming == ReplacementName::UnnamedWherePossible ? open_unnamed(folder) : -1;
  file.unnamed = fd >= 0;
  if (fd < 0) {
    const InterruptsHeld held;
    std::string name;
    fd = create_named(folder, name);
    if (fd < 0) {
      file.error = errno;
      return false;
    }
    file.temp_path = name;
    file.tracked = track_temp_file(name.c_str());
  }
  // The replacement keeps the permissions of the file it replaces. Should fchmod fail, it has a new file's.
  if (exists) (void)::fchmod(fd, static_cast<mode_t>(st.st_mode & 0777));
  file.out = ::fdopen(fd, "wb");
  if (file.out == nullptr) {
    file.error = errno;
    ::close(fd);
    discard_replacement(file);
    return false;
  }
  return true;
}

bool name_replacement(Replacement& file) {
  if (!link_unnamed(::fileno(file.out), folder_prefix(file.path), file.temp_path)) return false;
  file.unnamed = false;
  file.tracked = track_temp_file(file.temp_path.c_str());
  return true;
}

}  // namespace tolvmm::platform
#endif
