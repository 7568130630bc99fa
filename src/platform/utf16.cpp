// Conversion between the program's UTF-8 and the UTF-16 of the Windows API.
#include "platform/utf16.h"

#ifdef _WIN32
#include <windows.h>

namespace tolvmm::platform {

std::wstring to_utf16(std::string_view utf8) {
  // The system call takes a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  // This call only measures; the next one fills. With the size given, the view needs no
  // terminating null and n counts none.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  // Here n counts bytes, and one UTF-16 unit can take three.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                      nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace tolvmm::platform
#endif
