// minizip's file callbacks over the C streams that open_regular_file and open_file give.
#include "platform/zip_io.h"

#include <cerrno>
#include <cstdio>

#include "platform/file_open.h"

namespace tolvmm::platform {
namespace {

std::FILE* stream_of(voidpf stream) { return static_cast<std::FILE*>(stream); }

voidpf ZCALLBACK open_stream(voidpf opaque, const void* filename, int mode) {
  if (filename == nullptr) return nullptr;
  const char* name = static_cast<const char*>(filename);
  errno = 0;
  std::FILE* file = nullptr;
  // An archive is read only from a regular file: a FIFO or a device in its place must not block the run, and is
  // refused as a file the system will not open is.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    file = open_regular_file(name);
  } else if ((mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0) {
    file = open_file(name, "r+b");
  } else if ((mode & ZLIB_FILEFUNC_MODE_CREATE) != 0) {
    file = open_file(name, "wb");
  } else {
    return nullptr;
  }
  if (int* open_error = static_cast<int*>(opaque); open_error != nullptr) {
    *open_error = file != nullptr ? 0 : (errno != 0 ? errno : EIO);
  }
  return file;
}

uLong ZCALLBACK read_stream(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<uLong>(std::fread(buf, 1, size, stream_of(stream)));
}

uLong ZCALLBACK write_stream(voidpf, voidpf stream, const void* buf, uLong size) {
  return static_cast<uLong>(std::fwrite(buf, 1, size, stream_of(stream)));
}

// Archives beyond 2 GiB need 64-bit positions, which C streams reach under a different name on each system.
ZPOS64_T ZCALLBACK tell_stream(voidpf, voidpf stream) {
#ifdef _WIN32
  const long long at = ::_ftelli64(stream_of(stream));
#else
  const off_t at = ::ftello(stream_of(stream));
#endif
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long ZCALLBACK seek_stream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  int whence = SEEK_SET;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR:
      whence = SEEK_CUR;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      whence = SEEK_END;
      break;
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    default:
      return -1;
  }
#ifdef _WIN32
  return ::_fseeki64(stream_of(stream), static_cast<long long>(offset), whence) == 0 ? 0 : -1;
#else
  return ::fseeko(stream_of(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
#endif
}

int ZCALLBACK close_stream(voidpf, voidpf stream) { return std::fclose(stream_of(stream)); }

int ZCALLBACK error_stream(voidpf, voidpf stream) { return std::ferror(stream_of(stream)); }

}  // namespace

zlib_filefunc64_def zip_io(int* open_error) {
  zlib_filefunc64_def io{};
  io.zopen64_file = open_stream;
  io.zread_file = read_stream;
  io.zwrite_file = write_stream;
  io.ztell64_file = tell_stream;
  io.zseek64_file = seek_stream;
  io.zclose_file = close_stream;
  io.zerror_file = error_stream;
  io.opaque = open_error;
  return io;
}

}  // namespace tolvmm::platform
