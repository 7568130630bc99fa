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

  // Starts the program (its full path, in its own folder) and waits until its main dialog is there.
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

// A key as the keyboard gives it to the control that has the focus (the first switch when none has); the dialog's own
// keyboard handling does the rest.
void post_key(const Dialog& dialog, UINT message, WPARAM key, LPARAM flags);
// Alt held: the context bit of a key's flags.
inline constexpr LPARAM kAltDown = 0x20000001;

// tolvmmw.exe, from beside the test program, copied to the path (a test's folder, which becomes the program's folder).
bool copy_program(const std::string& to);

std::string window_text(HWND window);
// The text a message box shows.
std::string message_box_text(HWND box);
// Every control of a window, one a line: identifier, class and text (for a failing test's message).
std::string describe_children(HWND window);
// The file chooser's name field given the name, then its OK button pressed.
bool answer_file_dialog(HWND chooser, const std::string& name);
// A button of a dialog pressed (IDOK, IDCANCEL, ...).
void press(HWND dialog, int id);
// A top-level window of any process whose caption holds the text; null when none came within the time.
HWND wait_for_window_named(const std::string& part, DWORD timeout_ms = 30000);
// The window closes within the time.
bool wait_until_gone(HWND window, DWORD timeout_ms = 30000);

}  // namespace tolvmm::driver
