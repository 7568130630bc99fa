// Arguments, current folder and console on every system; names are UTF-8 throughout.
#include "platform/command_line.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/path_rules.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/utf16.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tolvmm::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  // The array and its strings are one block owned by this call, so each is copied to UTF-8 before
  // the single LocalFree; on null, argv is used as it stands.
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count); wide != nullptr) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(to_utf8(wide[i]));
    ::LocalFree(wide);
    return args;
  }
#endif
  return std::vector<std::string>(argv, argv + argc);
}

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  namespace fs = std::filesystem;
  // With an error code, a failure of fs::absolute comes back as a value instead of an exception,
  // and path is returned unchanged.
  std::error_code ec;
#ifdef _WIN32
  // A narrow path is read in the ANSI code page; the UTF-8 name goes through UTF-16 itself.
  const fs::path p = fs::absolute(fs::path(to_utf16(path)), ec);
  return ec ? path : to_utf8(p.native());
#else
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.string();
#endif
}

std::string message_path(const std::string& path) {
  const std::string full = absolute_path(path);
  // Up to the first name as it is ("/", "C:\\", the "\\\\" of a share); after it, each name once, without "." and
  // empty ones.
  const std::size_t first = full.find(kPathSeparator);
  std::size_t start = first == std::string::npos ? first : full.find_first_not_of(kPathSeparator, first);
  // Nothing follows the first separators, or there are none: "/" and an empty path come back as
  // they are.
  if (start == std::string::npos) return full;
  // start is past at least one separator here, so tidy is never empty and tidy.back() below is
  // valid.
  std::string tidy = full.substr(0, start);
  while (start < full.size()) {
    // The last name has no separator after it; min turns npos into the size, so that end + 1 ends
    // the loop.
    const std::size_t end = std::min(full.find(kPathSeparator, start), full.size());
    const std::string_view name(full.data() + start, end - start);
    if (!name.empty() && name != ".") {
      // The kept start already ends in a separator: "/home/./me/" grows from "/" to "/home", skips
      // ".", and ends as "/home/me".
      if (tidy.back() != kPathSeparator) tidy += kPathSeparator;
      tidy += name;
    }
    start = end + 1;
  }
  return tidy;
}

std::string current_folder() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  // An empty folder must leave here, as folder.back() below needs a character.
  if (ec || p.empty()) return {};
#ifdef _WIN32
  std::string folder = to_utf8(p.native());
#else
  std::string folder = p.string();
#endif
  // A root such as "/" already ends in its separator and must not get a second.
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

void use_utf8_console() {
#ifdef _WIN32
  ::SetConsoleOutputCP(CP_UTF8);
#endif
}

bool is_terminal(std::FILE* stream) {
#ifdef _WIN32
  return ::_isatty(::_fileno(stream)) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

int terminal_columns(std::FILE* stream) {
  constexpr int kDefaultColumns = 80;
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  // Both edges are inclusive: Left 0 and Right 119 make 120 columns.
  if (::GetConsoleScreenBufferInfo(handle, &info)) return info.srWindow.Right - info.srWindow.Left + 1;
#else
  winsize size{};
  // A terminal can report 0 columns when its size is unset; that also gives the default.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return kDefaultColumns;
}

}  // namespace tolvmm::platform
