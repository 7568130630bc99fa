// Drives a running tolvmmw.exe from another process, as a user would: buttons clicked, fields typed into, texts read.
#pragma once

#include <windows.h>

#include <string>

namespace tolvmm::driver {

// The program's main dialog, found by its class and caption among the windows of the process.
class Dialog {
 public:
  Dialog() = default;
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Starts the program (its full path, in its own folder) and waits until its main dialog is there. Its APPDATA is the
  // folder appdata beside it, so that the window's own settings file (window.ini) is the test's alone.
  bool launch(const std::string& program, std::string& error);
  // Takes the main dialog of a tolvmmw.exe already running (by its caption).
  bool attach(std::string& error);

  HWND window() const { return window_; }
  HWND control(int id) const { return ::GetDlgItem(window_, id); }

  // BM_CLICK sent to the button; returns when the program has handled the click and a run it started has ended
  // (false when it has not ended within the time).
  bool click(int id) const;
  // BM_CLICK sent to the button; returns once the program has handled the click, while a run it started goes on.
  bool click_now(int id) const;
  // A run is going: the action buttons are disabled.
  bool run_going() const;
  bool wait_for_run_end(DWORD timeout_ms = 120000) const;
  // BM_CLICK posted, for a button that opens a dialog of its own: returns at once.
  void click_later(int id) const;
  std::string text(int id) const;
  // The field emptied and the text typed into it, character by character.
  void type(int id, const std::string& text) const;
  // The same messages posted: they wait in the program's queue, in order, behind what is there, and this returns at
  // once.
  void type_later(int id, const std::string& text) const;
  bool checked(int id) const;

  // A dialog of the program other than the main one (a message box, a chooser), by its caption; null when none
  // came within the time.
  HWND wait_for_dialog(const std::string& caption, DWORD timeout_ms = 30000) const;
  // Waits for the program to end; false when it is still running after the time.
  bool wait_for_exit(DWORD timeout_ms = 30000);
  // WM_CLOSE, as the close box sends.
  void close() const;

 private:
  HWND window_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
  bool launched_ = false;
};

// A list view of another process, read and driven through a block of that process's memory (its messages carry
// pointers, which Windows does not carry across processes).
class RemoteList {
 public:
  explicit RemoteList(HWND view);
  ~RemoteList();
  RemoteList(const RemoteList&) = delete;
  RemoteList& operator=(const RemoteList&) = delete;

  bool ready() const { return memory_ != nullptr; }
  HWND window() const { return view_; }
  int count() const;
  std::string text(int item, int column) const;
  // The state of the item's check box, as the view draws it.
  bool checked(int item) const;
  int selected() const;
  // The item chosen (selected and focused) and scrolled into view.
  void select(int item) const;
  // LVM_GETITEMRECT: part is LVIR_BOUNDS, LVIR_LABEL, ...
  RECT item_rect(int item, int part) const;
  // A point of the item's check box, found by the view's own hit test; (-1, -1) when none is found.
  POINT check_box_point(int item) const;

 private:
  HWND view_;
  HANDLE process_ = nullptr;
  char* memory_ = nullptr;
};

// A click of the left button at the point of the window's client area, as posted mouse messages.
void post_click(HWND window, POINT at);
// A drag with the left button from one point of the window's client area to another, as posted mouse messages.
void post_drag(HWND window, POINT from, POINT to);
// A key pressed and released, posted to the window (so that the dialog's keyboard handling sees it first), or sent to
// it (handled when this returns).
void post_key(HWND window, WPARAM key);
void send_key(HWND window, WPARAM key);
// A character typed, posted as WM_CHAR alone.
void post_char(HWND window, wchar_t c);

// A file beside the test program (tolvmmw.exe, readme.txt) copied to the path given.
bool copy_beside_tests(const std::string& name, const std::string& to);

// A key as the keyboard gives it to the control that has the focus (the first switch when none has); the dialog's own
// keyboard handling does the rest.
void post_key(const Dialog& dialog, UINT message, WPARAM key, LPARAM flags);
// Alt held: the context bit of a key's flags.
inline constexpr LPARAM kAltDown = 0x20000001;

std::string window_text(HWND window);
// The text a message box shows.
std::string message_box_text(HWND box);
// Every control of a window, one a line: identifier, class and text (for a failing test's message).
std::string describe_children(HWND window);
// The file chooser's name field given the name, then its OK button pressed.
bool answer_file_dialog(HWND chooser, const std::string& name);
// A button of a dialog pressed (IDOK, IDCANCEL, ...): posted, so this returns at once (click_later), or sent, so that
// it returns once the program has handled the click (click_button; false when it did not in time).
void press(HWND dialog, int id);
inline void click_later(HWND dialog, int id) { press(dialog, id); }
bool click_button(HWND dialog, int id);
// A top-level window of any process whose caption holds the text; null when none came within the time.
HWND wait_for_window_named(const std::string& part, DWORD timeout_ms = 30000);
// The window closes within the time.
bool wait_until_gone(HWND window, DWORD timeout_ms = 30000);
// A dialog that owner owns (a box a chooser asks its question in), whatever its caption; null when none came within
// the time.
HWND wait_for_owned_dialog(HWND owner, DWORD timeout_ms = 30000);

}  // namespace tolvmm::driver
