// A library that tests preload into tolvmm so that it cannot make files without a name (O_TMPFILE), as on a file system
// that has none: the replacement then takes its named temporary file.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenCall = int (*)(const char*, int, ...);

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  // The mode argument is there only for the flags that create a file.
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    std::va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned));
    va_end(args);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto next = reinterpret_cast<OpenCall>(::dlsym(RTLD_NEXT, "open"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(path, flags, mode);
}

// The same call under its other name (one function on 64-bit systems).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
