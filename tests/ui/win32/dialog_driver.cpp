// The driver's messages: window lookup by process and caption, BM_CLICK, WM_CHAR, WM_GETTEXT and the choosers' fields.
#include "dialog_driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/path_rules.h"
#include "platform/program_path.h"
#include "platform/utf16.h"
#include "ui/control_template.h"

namespace tolvmm::driver {
namespace {

using platform::to_utf16;
using platform::to_utf8;

// Drives the dialog program from another process through window messages. Windows are found by
// enumerating and polling until a deadline. Sent messages wait for the program's answer, while
// posted ones return at once, which suits input that may open a modal dialog. A Dialog must be
// launched or attached before its controls are used. List view queries go through a block of
// memory in the program's own process, because their structures are passed by address.
constexpr DWORD kPollMs = 50;
// Two minutes is the limit for each timed send, so a program that stops answering fails the call
// and does not hang the tests.
constexpr DWORD kClickTimeoutMs = 120000;

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Passed by address through the enumeration's LPARAM: the first three fields are the question,
// found is the answer.
struct Search {
  DWORD process_id;  // 0: any process
  std::wstring caption;
  HWND except;
  HWND found;
};

// TRUE goes on to the next window, FALSE ends the enumeration at the first match. #32770 is the
// window class of Windows dialogs. The caption comes last because reading it sends messages to the
// window's process, which the earlier tests spare for windows that cannot match.
BOOL CALLBACK match_window(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (window == search->except || class_of(window) != L"#32770") return TRUE;
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (search->process_id != 0 && owner != search->process_id) return TRUE;
  if (to_utf16(window_text(window)) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

// Looks at least once, even with a timeout of 0, since the deadline is checked after the search. A
// match that is still hidden counts as not there yet, so callers get a dialog that is already
// shown, or null.
HWND find_dialog(DWORD process_id, const std::string& caption, HWND except, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    Search search{process_id, to_utf16(caption), except, nullptr};
    ::EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr && ::IsWindowVisible(search.found)) return search.found;
    if (::GetTickCount64() >= end) return nullptr;
    ::Sleep(kPollMs);
  }
}

BOOL CALLBACK collect_child(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

// EnumChildWindows goes down through nested children too, so this holds all descendants and not
// just the direct ones.
std::vector<HWND> children_of(HWND window) {
  std::vector<HWND> all;
  ::EnumChildWindows(window, collect_child, reinterpret_cast<LPARAM>(&all));
  return all;
}

}  // namespace

// A wait of 0 only asks whether the process has ended; WAIT_TIMEOUT means that it still runs.
// Termination is asynchronous, hence the second wait, of up to ten seconds, before the handle is
// closed.
Dialog::~Dialog() {
  if (process_ != nullptr) {
    // A program that a failed test left open is ended, so that the next test starts alone; one attached to is not.
    if (launched_ && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_, 1);
      ::WaitForSingleObject(process_, 10000);
    }
    ::CloseHandle(process_);
  }
}

// False means that the process did not start or that its main dialog did not show within a minute.
// In the second case the process is already recorded as launched, so the destructor ends it.
bool Dialog::launch(const std::string& program, std::string& error) {
  const std::wstring path = to_utf16(program);
  // The quotes keep a path with spaces as one argument. The line is a string of its own because
  // CreateProcessW may write into the buffer it is given.
  std::wstring line = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // This process's environment, but for APPDATA, in the block's order (sorted, as Windows keeps it).
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1) + L"appdata";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::wstring> variables;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator. The old APPDATA is dropped here whatever its case, or the child
    // would get two.
    for (const wchar_t* v = block; *v != L'\0'; v += std::wcslen(v) + 1)
      if (::_wcsnicmp(v, L"APPDATA=", 8) != 0) variables.emplace_back(v);
    ::FreeEnvironmentStringsW(block);
  }
  variables.push_back(L"APPDATA=" + folder);
  std::sort(variables.begin(), variables.end(),
            [](const std::wstring& a, const std::wstring& b) { return ::_wcsicmp(a.c_str(), b.c_str()) < 0; });
  std::wstring environment;
  // Each variable needs its own terminating null inside the block, and the extra one after the
  // loop marks the block's end.
  for (const std::wstring& v : variables) environment += v + L'\0';
  environment += L'\0';
  // The flag says that the block is UTF-16; without it Windows would read it as ANSI text.
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), nullptr, &startup, &info)) {
    error = "cannot start " + program;
    return false;
  }
  ::CloseHandle(info.hThread);
  // This object owns the process handle from here on and closes it in the destructor; the thread
  // handle is not needed.
  process_ = info.hProcess;
  process_id_ = info.dwProcessId;
  launched_ = true;
  window_ = find_dialog(process_id_, kMainWindowTemplate.caption, nullptr, 60000);
  if (window_ == nullptr) error = "no main dialog from " + program;
  return window_ != nullptr;
}

// Takes the first visible dialog with the main caption, whichever process owns it. launched_ is
// not set here, which is what makes the destructor leave the program running.
bool Dialog::attach(std::string& error) {
  window_ = find_dialog(0, kMainWindowTemplate.caption, nullptr, 60000);
  if (window_ == nullptr) {
    error = "no tolvmmw dialog is open";
    return false;
  }
  ::GetWindowThreadProcessId(window_, &process_id_);
  // SYNCHRONIZE is the right that waiting on the process needs, as wait_for_exit does.
  process_ = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id_);
  return true;
}

// For buttons that start a run: true once the click was answered and no run is going any more.
bool Dialog::click(int id) const { return click_now(id) && wait_for_run_end(); }

// Returns when the program has handled the click. True says only that it answered within the
// limit. A click that opens a modal dialog would hold this call until that dialog closes;
// click_later is for those.
bool Dialog::click_now(int id) const {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(control(id), BM_CLICK, 0, 0, SMTO_NORMAL, kClickTimeoutMs, &result) != 0;
}

// Without a Make Rom button, as when the window is gone, the answer is that no run is going.
bool Dialog::run_going() const {
  const HWND make_rom = control(control_id::kMakeRom);
  return make_rom != nullptr && ::IsWindowEnabled(make_rom) == FALSE;
}

bool Dialog::wait_for_run_end(DWORD timeout_ms) const {
  // The action buttons are disabled exactly while a run goes on (Cancel is disabled as soon as it is clicked); the
  // run's last log line is in the field before they are enabled again.
  const ULONGLONG until = ::GetTickCount64() + timeout_ms;
  while (run_going()) {
    // Asked once more at the deadline, so a run that ended during the last sleep still counts as
    // ended.
    if (::GetTickCount64() > until || !::IsWindow(window_)) return !run_going();
    ::Sleep(10);
  }
  return true;
}

// Posted, so the test goes on at once and can answer the dialog that the click opens.
void Dialog::click_later(int id) const { ::PostMessageW(control(id), BM_CLICK, 0, 0); }

std::string Dialog::text(int id) const { return window_text(control(id)); }

// Selects the whole text, deletes it and enters the new one a character at a time, so that the
// field gets the messages typing would give it. The final 1 is the repeat count.
void Dialog::type(int id, const std::string& text) const {
  const HWND field = control(id);
  ::SendMessageW(field, EM_SETSEL, 0, -1);
  ::SendMessageW(field, WM_CLEAR, 0, 0);
  for (wchar_t c : to_utf16(text)) ::SendMessageW(field, WM_CHAR, static_cast<WPARAM>(c), 1);
}

// As type, but queued: the messages keep their order, yet the field may not hold the text when
// this returns.
void Dialog::type_later(int id, const std::string& text) const {
  const HWND field = control(id);
  ::PostMessageW(field, EM_SETSEL, 0, -1);
  ::PostMessageW(field, WM_CLEAR, 0, 0);
  for (wchar_t c : to_utf16(text)) ::PostMessageW(field, WM_CHAR, static_cast<WPARAM>(c), 1);
}

bool Dialog::checked(int id) const { return ::SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The main window is left out of the search, so a message box with the same caption as the main
// window can be found.
HWND Dialog::wait_for_dialog(const std::string& caption, DWORD timeout_ms) const {
  return find_dialog(process_id_, caption, window_, timeout_ms);
}

// False both for a process still running at the deadline and when there is no process handle.
bool Dialog::wait_for_exit(DWORD timeout_ms) {
  return process_ != nullptr && ::WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0;
}

void Dialog::close() const { ::PostMessageW(window_, WM_CLOSE, 0, 0); }

// Posts to the control that has the focus in the program's thread, as a real key would go there,
// or to the Number control when none has it. Being queued, the key passes through the program's
// message loop, where dialog keys and mnemonics are handled.
void post_key(const Dialog& dialog, UINT message, WPARAM key, LPARAM flags) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  HWND target = dialog.control(control_id::kNumber);
  if (::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog.window(), nullptr), &gui) && gui.hwndFocus != nullptr)
    target = gui.hwndFocus;
  ::PostMessageW(target, message, key, flags);
}

namespace {

// The block: an LVITEMW, an LVHITTESTINFO or a RECT at its start, and room for a text after it.
constexpr std::size_t kRemoteBytes = 8192;
// The text starts 1024 bytes in, clear of the structure at the start. That leaves 7168 of the 8192
// bytes, or 3584 two-byte characters.
constexpr std::size_t kRemoteText = 1024;
constexpr int kRemoteTextChars = static_cast<int>((kRemoteBytes - kRemoteText) / sizeof(wchar_t));

// A send that times out gives 0, which a caller cannot tell from a real answer of 0.
LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kClickTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

// Each coordinate is cut to its low 16 bits, which keeps the sign of a small negative one: -12
// becomes 0xFFF4 and is read back as -12.
LPARAM at_point(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

}  // namespace

// Windows does not copy the structures of list view messages between processes, so a pointer into
// this process would mean nothing to the list. The block is therefore allocated in the list's
// process, and the three rights cover allocating, reading and writing it.
RemoteList::RemoteList(HWND view) : view_(view) {
  DWORD id = 0;
  ::GetWindowThreadProcessId(view, &id);
  process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  if (process_ != nullptr)
    memory_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, kRemoteBytes, MEM_COMMIT, PAGE_READWRITE));
}

// The block goes first, as freeing it needs the process handle. MEM_RELEASE requires a size of 0
// and frees the whole allocation.
RemoteList::~RemoteList() {
  if (memory_ != nullptr) ::VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
  if (process_ != nullptr) ::CloseHandle(process_);
}

int RemoteList::count() const { return static_cast<int>(send(view_, LVM_GETITEMCOUNT, 0, 0)); }

std::string RemoteList::text(int item, int column) const {
  LVITEMW lv{};
  lv.iSubItem = column;
  // This address is valid in the list's process, not here: the list writes the text there, and it
  // is then copied back.
  lv.pszText = reinterpret_cast<wchar_t*>(memory_ + kRemoteText);
  lv.cchTextMax = kRemoteTextChars;
  ::WriteProcessMemory(process_, memory_, &lv, sizeof lv, nullptr);
  const auto length = static_cast<std::size_t>(send(view_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                                    reinterpret_cast<LPARAM>(memory_)));
  // The reported length is capped at the room in the block, so the read stays inside it.
  std::wstring text(std::min<std::size_t>(length, static_cast<std::size_t>(kRemoteTextChars)), L'\0');
  ::ReadProcessMemory(process_, memory_ + kRemoteText, text.data(), text.size() * sizeof(wchar_t), nullptr);
  return to_utf8(text);
}

// The check box is the item's state image, kept in bits 12 to 15: 1 is unchecked, 2 checked. A
// state of 0x2000 shifted by 12 gives 2.
bool RemoteList::checked(int item) const {
  return ((send(view_, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >>
          12) == 2;
}

int RemoteList::selected() const {
  // Starting from -1 searches from the first item; the answer is -1 when nothing is selected.
  return static_cast<int>(send(view_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Sets selection and focus together, as a click would. The item number travels in the message, so
// the structure needs only the state and its mask. The item is then scrolled fully into view.
void RemoteList::select(int item) const {
  LVITEMW lv{};
  lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  lv.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::WriteProcessMemory(process_, memory_, &lv, sizeof lv, nullptr);
  send(view_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(memory_));
  send(view_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

RECT RemoteList::item_rect(int item, int part) const {
  RECT r{};
  // The message takes the wanted part of the item in left and overwrites the structure with the
  // rectangle, so the block is written before the send and read after it.
  r.left = part;
  ::WriteProcessMemory(process_, memory_, &r, sizeof r, nullptr);
  send(view_, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(memory_));
  ::ReadProcessMemory(process_, memory_, &r, sizeof r, nullptr);
  return r;
}

// Walks right along the middle of the row, at most 64 pixels, and asks the list what lies at each
// point. Gives -1, -1 when no point is on the check box.
POINT RemoteList::check_box_point(int item) const {
  const RECT row = item_rect(item, LVIR_BOUNDS);
  const int y = (row.top + row.bottom) / 2;
  for (int x = row.left; x < row.left + 64 && x < row.right; ++x) {
    LVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    ::WriteProcessMemory(process_, memory_, &hit, sizeof hit, nullptr);
    send(view_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(memory_));
    ::ReadProcessMemory(process_, memory_, &hit, sizeof hit, nullptr);
    // The middle of the box: the first point on it, and half its width further.
    if (hit.iItem == item && (hit.flags & LVHT_ONITEMSTATEICON) != 0) return POINT{x + 6, y};
  }
  return POINT{-1, -1};
}

void post_click(HWND window, POINT at) {
  ::PostMessageW(window, WM_MOUSEMOVE, 0, at_point(at));
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at_point(at));
  ::PostMessageW(window, WM_LBUTTONUP, 0, at_point(at));
}

// The first move goes 12 pixels towards the target, upward when both heights are equal. All five
// messages are queued in order, so the drag may still be under way when this returns.
void post_drag(HWND window, POINT from, POINT to) {
  ::PostMessageW(window, WM_MOUSEMOVE, 0, at_point(from));
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at_point(from));
  // Past the system's drag distance first, then on to the place.
  ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at_point(POINT{from.x, from.y + (to.y > from.y ? 12 : -12)}));
  ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at_point(to));
  ::PostMessageW(window, WM_LBUTTONUP, 0, at_point(to));
}

void post_key(HWND window, WPARAM key) {
  // In a key message the low 16 bits hold the repeat count and bits 16 to 23 the scan code. The
  // Down key, scan code 0x50, gives 0x00500001; its release also sets bits 30 and 31, giving
  // 0xC0500001.
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  ::PostMessageW(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
  ::PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

void post_char(HWND window, wchar_t c) { ::PostMessageW(window, WM_CHAR, static_cast<WPARAM>(c), 1); }

// Unlike post_key, this returns only after the window has handled both messages. They go straight
// to its procedure and bypass the program's message loop, so no dialog key handling or WM_CHAR
// comes of them there.
void send_key(HWND window, WPARAM key) {
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  send(window, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
  send(window, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

// The name is appended directly, so the folder must come with its trailing separator. FALSE lets
// the copy replace an existing file.
bool copy_beside_tests(const std::string& name, const std::string& to) {
  const std::string from = platform::directory_of(platform::program_path()) + name;
  return ::CopyFileW(to_utf16(from).c_str(), to_utf16(to).c_str(), FALSE) != 0;
}

std::string window_text(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kClickTimeoutMs, &length)) return {};
  // Room for a text that grows between the two messages (a run's progress, its log): it is not cut.
  const DWORD_PTR room = length + length / 2 + 256;
  std::wstring text(room, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, room, reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                        kClickTimeoutMs, &got);
  // The count returned leaves out the terminating null, so this cuts the buffer to the text
  // itself.
  text.resize(got);
  return to_utf8(text);
}

std::string message_box_text(HWND box) {
  // The message is the box's one static control that shows text (the other shows the icon).
  for (HWND child : children_of(box)) {
    if (class_of(child) != L"Static") continue;
    const std::string text = window_text(child);
    if (!text.empty()) return text;
  }
  return {};
}

std::string describe_children(HWND window) {
  std::string out;
  for (HWND child : children_of(window))
    out += std::to_string(::GetDlgCtrlID(child)) + " " + to_utf8(class_of(child)) + " \"" + window_text(child) + "\"\n";
  return out;
}

bool answer_file_dialog(HWND chooser, const std::string& name) {
  // The name field is an edit control of its own or the edit inside the name combo box (cmb13, edt1).
  HWND field = nullptr;
  for (int id : {0x047c, 0x0480}) {
    const HWND item = ::GetDlgItem(chooser, id);
    if (item == nullptr) continue;
    // The item may be the edit itself; failing that, its descendants are searched and the first
    // edit is taken.
    if (class_of(item) == L"Edit") field = item;
    for (HWND inner : children_of(item))
      if (field == nullptr && class_of(inner) == L"Edit") field = inner;
    if (field != nullptr) break;
  }
  if (field == nullptr) return false;
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(to_utf16(name).c_str()));
  // Posted after the name is in place, so this returns before the chooser has acted on it; callers
  // must wait for what follows.
  press(chooser, IDOK);
  return true;
}

void press(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The waiting counterpart of press: true once the dialog has handled the click, so it does not
// suit a button that opens another modal dialog.
bool click_button(HWND dialog, int id) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, kClickTimeoutMs, &result) != 0;
}

namespace {

struct NameSearch {
  std::wstring part;
  HWND found;
};

// Matches part of the title, on a window of any class. Visibility is tested first, which spares
// reading the text of hidden windows.
BOOL CALLBACK match_name(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<NameSearch*>(data);
  if (!::IsWindowVisible(window) || to_utf16(window_text(window)).find(search->part) == std::wstring::npos) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND wait_for_window_named(const std::string& part, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    NameSearch search{to_utf16(part), nullptr};
    ::EnumWindows(match_name, reinterpret_cast<LPARAM>(&search));
    // One exit serves both ends: a window that was found, or null once the deadline has passed.
    if (search.found != nullptr || ::GetTickCount64() >= end) return search.found;
    ::Sleep(kPollMs);
  }
}

namespace {

struct OwnedSearch {
  HWND owner;
  HWND found;
};

// Goes by the owner window and not by caption or process, so a dialog is found whatever its title
// says.
BOOL CALLBACK match_owned(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<OwnedSearch*>(data);
  if (class_of(window) != L"#32770" || ::GetWindow(window, GW_OWNER) != search->owner || !::IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND wait_for_owned_dialog(HWND owner, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    OwnedSearch search{owner, nullptr};
    ::EnumWindows(match_owned, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (::GetTickCount64() >= end) return nullptr;
    ::Sleep(kPollMs);
  }
}

// Waits for the window to be destroyed; one that is merely hidden still counts as there.
bool wait_until_gone(HWND window, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  while (::IsWindow(window)) {
    if (::GetTickCount64() >= end) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

}  // namespace tolvmm::driver
