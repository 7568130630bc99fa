// File identities on Windows: the volume serial number and the file index.
#include "platform/file_identity.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16.h"

namespace tolvmm::platform {

bool file_identity(const std::string& path, FileIdentity& identity) {
  // No access rights are asked for, and every sharing mode allowed: a file another program holds open still answers.
  // A link is followed; FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too.
  HANDLE file = ::CreateFileW(to_utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!ok) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace tolvmm::platform
#endif
