// Windows' message boxes, common dialogs and shell behind the dialog's requests; UTF-16 here, UTF-8 to the caller.
#include "ui/win32/desktop.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/utf16.h"

namespace tolvmm::win32 {
namespace {

using platform::to_utf16;
using platform::to_utf8;

HWND live(HWND owner) { return owner != nullptr && ::IsWindow(owner) ? owner : nullptr; }

// "C:\games\" becomes "C:\games"; a drive's root ("C:\") keeps its separator.
std::wstring without_final_separator(std::wstring folder) {
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

}  // namespace

void warn(HWND owner, const std::string& text, const std::string& caption) {
  ::MessageBoxW(live(owner), to_utf16(text).c_str(), to_utf16(caption).c_str(), MB_OK | MB_ICONWARNING);
}

bool pick_folder(HWND owner, const std::string& prompt, std::string& path) {
  const std::wstring title = to_utf16(prompt);
  BROWSEINFOW info{};
  info.hwndOwner = live(owner);
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (chosen == nullptr) return false;
  std::vector<wchar_t> buffer(32768, L'\0');
  const bool ok = ::SHGetPathFromIDListEx(chosen, buffer.data(), static_cast<DWORD>(buffer.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(chosen);
  if (!ok || buffer[0] == L'\0') return false;
  path = to_utf8(without_final_separator(buffer.data()));
  return true;
}

bool pick_file(HWND owner, const std::string& title, const FileFilter& filter, FileChoice choice, std::string& path) {
  // The filter is pairs of zero-terminated strings, ended by an empty one.
  std::wstring filters = to_utf16(filter.description);
  filters.push_back(L'\0');
  filters += to_utf16(filter.pattern);
  filters.push_back(L'\0');
  const std::wstring caption = to_utf16(title);
  // MAX_PATH, as the path fields hold: the dialog refuses a longer name itself.
  std::wstring name(MAX_PATH, L'\0');
  // The chooser starts at the path given, when it has one that fits.
  if (const std::wstring start = to_utf16(path); !start.empty() && start.size() < name.size())
    std::copy(start.begin(), start.end(), name.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = live(owner);
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (choice == FileChoice::SaveAsking) ofn.Flags |= OFN_OVERWRITEPROMPT;
  const BOOL ok = choice == FileChoice::Open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
  if (!ok || name[0] == L'\0') return false;
  path = to_utf8(name.c_str());
  return true;
}

bool open_document(HWND owner, const std::string& path) {
  // Above 32: the program was started.
  const HINSTANCE started = ::ShellExecuteW(live(owner), L"open", to_utf16(path).c_str(), nullptr, nullptr,
                                            SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(started) > 32;
}

std::string dropped_folder(HDROP drop) {
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    ::DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    return to_utf8(without_final_separator(name));
  }
  return {};
}

}  // namespace tolvmm::win32
