// File lengths on Windows.
#include "platform/file_info.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/error_text.h"
#include "platform/utf16.h"

namespace tolvmm::platform {

bool regular_file_length(const std::string& path, std::uint64_t& length) {
  // No access rights are asked for: the length is readable even while another program has the file open.
  HANDLE file = ::CreateFileW(to_utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder is there, but is no regular file.
    const DWORD attributes = ::GetFileAttributesW(to_utf16(path).c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    errno = folder ? 0 : errno_from_windows(error);
    return false;
  }
  // A folder cannot be opened this way; a device (NUL, COM1, a pipe) opens but is not a disk file.
  LARGE_INTEGER size{};
  const bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) != 0;
  ::CloseHandle(file);
  if (!ok) errno = 0;
  if (ok) length = static_cast<std::uint64_t>(size.QuadPart);
  return ok;
}

bool open_file_length(std::FILE* file, std::uint64_t& length) {
  struct _stat64 st {};
  if (::_fstat64(::_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace tolvmm::platform
#endif
