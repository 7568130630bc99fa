// Files by their UTF-8 names on Windows: every name reaches the system as UTF-16.
#include "platform/file_open.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "platform/error_text.h"
#include "platform/interrupt_cleanup.h"
#include "platform/utf16.h"

namespace tolvmm::platform {
namespace {

// The temporary file's name stays short, whatever the length of the output's.
constexpr const char* kTempPrefix = ".tolvmm-";

// path up to and with its last separator (or a drive's "C:"); empty for a name in the current folder.
std::string folder_prefix(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

// Something that exists at path and opens, but is not a file on a disk: NUL, CON, COM1, a named pipe.
bool is_device(const std::wstring& path) {
  HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool device = ::GetFileType(h) != FILE_TYPE_DISK;
  ::CloseHandle(h);
  return device;
}

// Six letters and digits that differ from one attempt, process and moment to the next.
std::string unique_suffix(unsigned attempt) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t x = static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                    (std::uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 6; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 29;
    s += kAlphabet[x % 36];
  }
  return s;
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode) {
  return ::_wfopen(to_utf16(path).c_str(), to_utf16(mode).c_str());
}

std::FILE* open_regular_file(const std::string& path, bool& not_regular) {
  not_regular = false;
  const std::wstring wide = to_utf16(path);
  // The sharing _wfopen allows. A folder does not open this way (it would need FILE_FLAG_BACKUP_SEMANTICS), and a
  // pipe opens at once or not at all.
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // errno as _wfopen leaves it, so that a missing file can be told from one the system refuses.
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    not_regular = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return nullptr;
  }
  // NUL, CON, COM1 and pipes open, but are no files on a disk.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || ::GetFileInformationByHandle(h, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    not_regular = true;
    ::CloseHandle(h);
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    ::CloseHandle(h);
    return nullptr;
  }
  std::FILE* file = ::_fdopen(fd, "rb");
  if (file == nullptr) ::_close(fd);
  return file;
}

// Links are not followed here: the name is replaced as it is.
bool replaced_path(const std::string& path, std::string& target) {
  target = path;
  return true;
}

bool remove_file(const std::string& path) {
  if (::DeleteFileW(to_utf16(path).c_str()) != 0) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool replace_file(const std::string& from, const std::string& to) {
  return ::MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool sync_file(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const intptr_t handle = ::_get_osfhandle(::_fileno(file));
  return handle != -1 && ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

bool open_replacement(const std::string& path, Replacement& file, ReplacementName) {
  discard_replacement(file);
  file = Replacement{};
  file.path = path;
  const std::wstring wide = to_utf16(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // A folder can be neither written nor replaced.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.error = EISDIR;
    return false;
  }
  if (is_device(wide)) {
    file.direct = true;
    file.out = ::_wfopen(wide.c_str(), L"wb");
    if (file.out == nullptr) file.error = errno;
    return file.out != nullptr;
  }

  const std::string folder = folder_prefix(path);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const InterruptsHeld held;
    const std::string name = folder + kTempPrefix + unique_suffix(attempt);
    // Shared for deletion, so that the interrupt handler can remove it while it is open.
    HANDLE h = ::CreateFileW(to_utf16(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      file.error = errno_from_windows(error);
      return false;
    }
    file.temp_path = name;
    file.tracked = track_temp_file(name.c_str());
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd == -1) ::CloseHandle(h);
    file.out = fd == -1 ? nullptr : ::_fdopen(fd, "wb");
    if (file.out == nullptr) {
      file.error = errno != 0 ? errno : EIO;
      if (fd != -1) ::_close(fd);
      ::DeleteFileW(to_utf16(name).c_str());
      untrack_temp_file(file.tracked);
      file.tracked = -1;
      file.temp_path.clear();
      return false;
    }
    return true;
  }
  file.error = EEXIST;
  return false;
}

// Every replacement has its name from the start here.
bool name_replacement(Replacement&) { return false; }

}  // namespace tolvmm::platform
#endif
