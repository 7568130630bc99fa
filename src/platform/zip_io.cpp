// minizip's file callbacks over the C streams that open_regular_file and open_file give.
#include "platform/zip_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file_open.h"
#include "platform/file_tail.h"

namespace tolvmm::platform {
namespace {

std::FILE* stream_of(voidpf stream) { return static_cast<std::FILE*>(stream); }

voidpf ZCALLBACK open_stream(voidpf opaque, const void* filename, int mode) {
  if (filename == nullptr) return nullptr;
  const char* name = static_cast<const char*>(filename);
  int error = 0;
  std::FILE* file = nullptr;
  // An archive is read only from a regular file: a FIFO or a device in its place must not block the run, and is
  // refused as a file the system will not open is.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    file = open_for_reading(name, error);
  } else {
    errno = 0;
    if ((mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0) {
      file = open_file(name, "r+b");
    } else if ((mode & ZLIB_FILEFUNC_MODE_CREATE) != 0) {
      file = open_file(name, "wb");
    } else {
      return nullptr;
    }
    error = file != nullptr ? 0 : (errno != 0 ? errno : EIO);
  }
  if (int* open_error = static_cast<int*>(opaque); open_error != nullptr) *open_error = error;
  return file;
}

uLong ZCALLBACK read_stream(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<uLong>(std::fread(buf, 1, size, stream_of(stream)));
}

uLong ZCALLBACK write_stream(voidpf, voidpf stream, const void* buf, uLong size) {
  return static_cast<uLong>(std::fwrite(buf, 1, size, stream_of(stream)));
}

// Archives beyond 2 GiB need 64-bit positions.
ZPOS64_T ZCALLBACK tell_stream(voidpf, voidpf stream) {
  const std::uint64_t at = file_position(stream_of(stream));
  return at == UINT64_MAX ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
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
  return seek_file(stream_of(stream), offset, whence);
}

int ZCALLBACK close_stream(voidpf, voidpf stream) { return std::fclose(stream_of(stream)); }

int ZCALLBACK error_stream(voidpf, voidpf stream) { return std::ferror(stream_of(stream)); }

}  // namespace

zlib_filefunc64_def zip_io(int* open_error) {
  return {open_stream, read_stream, write_stream, tell_stream, seek_stream, close_stream, error_stream, open_error};
}

namespace {

// The end record sits within the last 64 KiB and 22 bytes (its comment is at most 65535 bytes); the zip64 records
// and, for archives of a few members, the directory are just before it.
constexpr std::uint64_t kTailSize = 72 * 1024;

struct TailStream {
  std::FILE* file = nullptr;
  FileTail tail;
  std::uint64_t at = 0;       // minizip's position
  std::uint64_t file_at = 0;  // the stream's own, for reads before the tail
  bool failed = false;
};

TailStream* tail_of(voidpf stream) { return static_cast<TailStream*>(stream); }

int close_tail(TailStream* tail) {
  const int closed = std::fclose(tail->file);
  delete tail;
  return closed;
}

voidpf ZCALLBACK open_tail(voidpf opaque, const void* filename, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::FILE* file = static_cast<std::FILE*>(open_stream(opaque, filename, mode));
  if (file == nullptr) return nullptr;
  auto* tail = new (std::nothrow) TailStream;
  if (tail == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  tail->file = file;
  // A file whose length cannot be taken (a pipe, say) is no archive minizip could read either. Should less arrive
  // than the length promised, the rest is read from the file as it is asked for.
  if (!read_file_tail(file, kTailSize, tail->tail)) {
    close_tail(tail);
    return nullptr;
  }
  tail->file_at = tail->tail.start + tail->tail.length;
  return tail;
}

uLong ZCALLBACK read_tail(voidpf, voidpf stream, void* buf, uLong size) {
  TailStream& t = *tail_of(stream);
  const std::uint64_t tail_end = t.tail.start + t.tail.length;
  // Within the tail, or from it to the end of a file that the tail holds whole.
  if (t.at >= t.tail.start && (t.at + size <= tail_end || tail_end == t.tail.size)) {
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, tail_end - std::min(t.at, tail_end)));
    if (got > 0) std::memcpy(buf, t.tail.bytes.get() + (t.at - t.tail.start), got);
    t.at += got;
    return static_cast<uLong>(got);
  }
  if (t.file_at != t.at) {
    if (seek_stream(nullptr, t.file, t.at, ZLIB_FILEFUNC_SEEK_SET) != 0) {
      t.failed = true;
      return 0;
    }
    t.file_at = t.at;
  }
  const std::size_t got = std::fread(buf, 1, size, t.file);
  if (std::ferror(t.file)) t.failed = true;
  t.at += got;
  t.file_at += got;
  return static_cast<uLong>(got);
}

uLong ZCALLBACK write_tail(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tell_tail(voidpf, voidpf stream) { return tail_of(stream)->at; }

long ZCALLBACK seek_tail(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  TailStream& t = *tail_of(stream);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      t.at = offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      t.at += offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      t.at = t.tail.size + offset;
      return 0;
    default:
      return -1;
  }
}

int ZCALLBACK close_tail_stream(voidpf, voidpf stream) { return close_tail(tail_of(stream)); }

int ZCALLBACK error_tail(voidpf, voidpf stream) { return tail_of(stream)->failed ? 1 : 0; }

}  // namespace

zlib_filefunc64_def zip_tail_io(int* open_error) {
  return {open_tail, read_tail, write_tail, tell_tail, seek_tail, close_tail_stream, error_tail, open_error};
}

}  // namespace tolvmm::platform
