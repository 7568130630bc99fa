// UTF-8 names inside the program, UTF-16 at the edge of the Windows API.
#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>

namespace tolvmm::platform {

// Bytes that are not valid UTF-8 become U+FFFD, so a name that cannot be converted never names another file.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace tolvmm::platform
#endif
