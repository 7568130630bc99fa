// Folder listing on Windows, with names turned into UTF-8.
#include "platform/dir_list.h"

#ifdef _WIN32
#include <windows.h>

#include <cerrno>

#include "platform/error_text.h"
#include "platform/utf16.h"

namespace tolvmm::platform {

bool list_dir(const std::string& folder, const std::function<bool(const DirEntry&)>& visit) {
  // A folder that already ends in a separator gets only the "*": "\" alone names the root of the current drive,
  // where "\\*" would name a network share.
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(to_utf16(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    // The folder exists but holds nothing (only the root of a drive lacks "." and ".."); a missing folder is
    // ERROR_PATH_NOT_FOUND.
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;
    errno = errno_from_windows(error);
    return false;
  }
  do {
    const std::wstring_view wide(data.cFileName);
    if (wide == L"." || wide == L"..") continue;
    DirEntry entry;
    entry.name = to_utf8(wide);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.kind = EntryKind::Directory;
    } else {
      entry.kind = EntryKind::File;
      entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    if (!visit(entry)) break;
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return true;
}

}  // namespace tolvmm::platform
#endif
