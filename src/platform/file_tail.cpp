// A file's last bytes, read at once, and the 64-bit positions that reaching them takes on every system.
#include "platform/file_tail.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/file_open.h"
#include "platform/positioned_read.h"

namespace tolvmm::platform {

std::FILE* open_for_reading(const std::string& path, int& open_error) {
  errno = 0;
  std::FILE* file = open_regular_file(path);
  open_error = file != nullptr ? 0 : (errno != 0 ? errno : EIO);
  return file;
}

int seek_file(std::FILE* file, std::uint64_t offset, int origin) {
#ifdef _WIN32
  return ::_fseeki64(file, static_cast<long long>(offset), origin) == 0 ? 0 : -1;
#else
  return ::fseeko(file, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
#endif
}

std::uint64_t file_position(std::FILE* file) {
#ifdef _WIN32
  const long long at = ::_ftelli64(file);
#else
  const off_t at = ::ftello(file);
#endif
  return at < 0 ? UINT64_MAX : static_cast<std::uint64_t>(at);
}

namespace {

// Places the tail of a file size bytes long in tail, with room for its bytes; false when there is no memory for them.
bool make_room(std::uint64_t size, std::uint64_t want, FileTail& tail) {
  tail.size = size;
  tail.start = size > want ? size - want : 0;
  tail.length = 0;
  const std::size_t length = static_cast<std::size_t>(size - tail.start);
  if (length > tail.capacity) {
    tail.bytes.reset(new (std::nothrow) unsigned char[length]);
    tail.capacity = tail.bytes != nullptr ? length : 0;
    if (tail.bytes == nullptr) return false;
  }
  return true;
}

}  // namespace

bool read_file_tail(std::FILE* file, std::uint64_t want, FileTail& tail) {
  const std::uint64_t size = seek_file(file, 0, SEEK_END) == 0 ? file_position(file) : UINT64_MAX;
  if (size == UINT64_MAX || seek_file(file, size > want ? size - want : 0, SEEK_SET) != 0 ||
      !make_room(size, want, tail))
    return false;
  const std::size_t length = static_cast<std::size_t>(size - tail.start);
  tail.length = length > 0 ? std::fread(tail.bytes.get(), 1, length, file) : 0;
  return true;
}

#ifdef _WIN32
TailRead read_regular_file_tail(const std::string& path, std::uint64_t want, FileTail& tail, int& open_error) {
  std::FILE* file = open_for_reading(path, open_error);
  if (file == nullptr) return TailRead::NotOpened;
  const bool read = read_file_tail(file, want, tail);
  std::fclose(file);
  return read ? TailRead::Read : TailRead::NoLength;
}
#else
// The same steps as open_for_reading and read_file_tail, straight on the descriptor: no stream to set up, and one
// read at a known offset.
TailRead read_regular_file_tail(const std::string& path, std::uint64_t want, FileTail& tail, int& open_error) {
  errno = 0;
  RegularFile file;
  const RegularOpen opened = open_regular(path, file);
  if (opened != RegularOpen::Opened) {
    open_error = opened == RegularOpen::Failed && errno != 0 ? errno : EIO;
    return TailRead::NotOpened;
  }
  open_error = 0;
  const bool read = read_open_file_tail(file, want, tail);
  close_regular(file);
  return read ? TailRead::Read : TailRead::NoLength;
}
#endif

bool read_open_file_tail(const RegularFile& file, std::uint64_t want, FileTail& tail) {
  if (!make_room(file.length, want, tail)) return false;
  // A read error ends the tail where it happened, as a short read would.
  bool failed = false;
  tail.length = read_at(file.handle, tail.bytes.get(), static_cast<std::size_t>(tail.size - tail.start), tail.start,
                        failed);
  return true;
}

}  // namespace tolvmm::platform
