// Positioned reads on Windows: ReadFile with the offset given in an OVERLAPPED.
#include "platform/positioned_read.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

namespace tolvmm::platform {

bool read_handle_of(std::FILE* file, ReadHandle& handle) {
  const int fd = file != nullptr ? ::_fileno(file) : -1;
  if (fd < 0) return false;
  const intptr_t os_handle = ::_get_osfhandle(fd);
  if (os_handle == -1 || os_handle == -2) return false;
  handle.value = os_handle;
  return true;
}

std::size_t read_at(ReadHandle handle, void* buffer, std::size_t size, std::uint64_t at, bool& failed) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t from = at + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD asked = static_cast<DWORD>(size - done < kMostAtOnce ? size - done : kMostAtOnce);
    DWORD got = 0;
    if (::ReadFile(reinterpret_cast<HANDLE>(handle.value), static_cast<char*>(buffer) + done, asked, &got, &where) ==
        0) {
      // Reading at or past the end of the file is no error: there is nothing more.
      if (::GetLastError() != ERROR_HANDLE_EOF) failed = true;
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace tolvmm::platform
#endif
