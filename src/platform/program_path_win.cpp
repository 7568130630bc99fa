// The running program's path on Windows, from the module's own file name.
#include "platform/program_path.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>

#include "platform/utf16.h"

namespace tolvmm::platform {

std::string program_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A full buffer means the path was cut; it is asked for again with more room.
    if (n < buffer.size()) return to_utf8(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tolvmm::platform
#endif
