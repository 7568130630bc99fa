// Files by their UTF-8 names on Windows: every name reaches the system as UTF-16.
#include "platform/file_open.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/utf16.h"

namespace platform {
namespace {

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

bool remove_file(const std::string& path) { return ::DeleteFileW(to_utf16(path).c_str()) != 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return ::MoveFileExW(to_utf16(from).c_str(), to_utf16(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool sync_file(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const intptr_t handle = ::_get_osfhandle(::_fileno(file));
  return handle != -1 && ::FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

std::FILE* open_replacement(std::string& path, std::string& temp_path) {
  temp_path.clear();
  const std::wstring wide = to_utf16(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // A folder can be neither written nor replaced.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return nullptr;
  if (is_device(wide)) return ::_wfopen(wide.c_str(), L"wb");

  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path + "." + unique_suffix(attempt);
    HANDLE h = ::CreateFileW(to_utf16(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd == -1) {
      ::CloseHandle(h);
      ::DeleteFileW(to_utf16(name).c_str());
      return nullptr;
    }
    std::FILE* out = ::_fdopen(fd, "wb");
    if (out == nullptr) {
      ::_close(fd);
      ::DeleteFileW(to_utf16(name).c_str());
      return nullptr;
    }
    temp_path = name;
    return out;
  }
  return nullptr;
}

}  // namespace platform
#endif
