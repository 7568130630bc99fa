// The Win32 window's own settings file, in QSettings' INI form.
#include "ui/win32/window_store.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/file_open.h"
#include "platform/utf16.h"
#include "platform/whole_file.h"
#include "ui/window_ini.h"

namespace tolvmm::win32 {
namespace {

using platform::to_utf16;
using platform::to_utf8;

// A file this large is no settings file of ours: it is neither read nor replaced.
constexpr std::size_t kLargestStore = 1 << 20;

// Gives the folder without a final separator, or empty when neither source names one; callers test
// for empty before adding a file name.
std::wstring store_folder() {
  std::wstring folder;
  // The size asked for counts the terminating null, so a length of 1 is a variable set to nothing
  // and falls through to the system's folder.
  if (const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0); length > 1) {
    folder.resize(length);
    const DWORD got = ::GetEnvironmentVariableW(L"APPDATA", folder.data(), length);
    // On success the count leaves out the null: for C:\R, length is 5 and got is 4. A got of 5 or
    // more means the value grew between the two calls, and the folder is emptied so that the
    // fallback runs.
    folder.resize(got < length ? got : 0);
  }
  if (folder.empty()) {
    PWSTR known = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known))) folder = known;
    ::CoTaskMemFree(known);
  }
  if (folder.empty()) return folder;
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + L"tolvmm";
}

// The file's text; empty for a file that is not there. nullopt when it is there but could not be read whole.
std::optional<std::string> read_store(const std::wstring& path) {
  bool not_regular = false;
  std::FILE* file = platform::open_regular_file(to_utf8(path), not_regular);
  if (file == nullptr) {
    // Only a missing file counts as empty text, which lets the first set_window_value create it;
    // any other failure must stay nullopt, or the caller would write over keys it never saw.
    if (!not_regular && errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    // Tested after the append, so exactly 1048576 bytes still pass and a larger file stops the
    // loop within one buffer of the limit.
    if (text.size() > kLargestStore) ok = false;
    if (got < sizeof buffer || !ok) break;
  }
  // A short read ends the loop at the file's end and on an error alike; only ferror tells them
  // apart.
  if (std::ferror(file) != 0) ok = false;
  std::fclose(file);
  if (!ok) return std::nullopt;
  return text;
}

}  // namespace

std::wstring window_store_path() {
  const std::wstring folder = store_folder();
  return folder.empty() ? folder : folder + L"\\window.ini";
}

std::wstring window_value(std::wstring_view key) {
  // Nothing is cached: each call reads the file again.
  const std::wstring path = window_store_path();
  if (path.empty()) return {};
  const std::optional<std::string> text = read_store(path);
  if (!text) return {};
  const std::optional<std::string> value = ui::window_ini_value(*text, to_utf8(key));
  return value ? to_utf16(*value) : std::wstring();
}

bool set_window_value(std::wstring_view key, std::wstring_view value) {
  const std::wstring folder = store_folder();
  if (folder.empty()) return false;
  // Creates only the last folder of the path, so its parent must exist already.
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const std::wstring path = folder + L"\\window.ini";
  const std::optional<std::string> text = read_store(path);
  if (!text) return false;
  const std::string changed = ui::window_ini_with(*text, to_utf8(key), to_utf8(value), "\r\n");
  if (changed == *text) return true;
  return platform::write_whole_file(to_utf8(path), changed, platform::FileText::bytes);
}

}  // namespace tolvmm::win32
