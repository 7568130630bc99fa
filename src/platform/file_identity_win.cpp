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

bool same_new_file(const std::string& a, const std::string& b) {
  if (::GetFileAttributesW(to_utf16(a).c_str()) != INVALID_FILE_ATTRIBUTES ||
      ::GetFileAttributesW(to_utf16(b).c_str()) != INVALID_FILE_ATTRIBUTES)
    return false;
  const std::size_t a_cut = a.find_last_of("\\/:");
  const std::size_t b_cut = b.find_last_of("\\/:");
  const std::wstring a_name = to_utf16(a_cut == std::string::npos ? a : a.substr(a_cut + 1));
  const std::wstring b_name = to_utf16(b_cut == std::string::npos ? b : b.substr(b_cut + 1));
  // Names that differ in case only are one name to the file system.
  if (a_name.empty() || ::CompareStringOrdinal(a_name.c_str(), static_cast<int>(a_name.size()), b_name.c_str(),
                                               static_cast<int>(b_name.size()), TRUE) != CSTR_EQUAL)
    return false;
  FileIdentity a_folder, b_folder;
  return file_identity(a_cut == std::string::npos ? "." : a.substr(0, a_cut + 1), a_folder) &&
         file_identity(b_cut == std::string::npos ? "." : b.substr(0, b_cut + 1), b_folder) && a_folder == b_folder;
}

}  // namespace tolvmm::platform
#endif
