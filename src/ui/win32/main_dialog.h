// The program's one window as a native dialog: the log, the seven switches, the five path fields and the buttons.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/events.h"
#include "settings/settings.h"
#include "ui/control_template.h"
#include "ui/win32/dialog_session.h"
#include "ui/win32/desktop.h"

namespace tolvmm::win32 {

// Owns the live Settings for its whole life and keeps them and the controls equal both ways. It reads the settings
// file when the dialog opens and writes it once, when the dialog has closed (or the session ends first).
// Every control of the template carries its identifier as its dialog control identifier. It may be made larger than
// its design size, as the Qt window may, and is laid out by the same rule. The keys: each button's mnemonic (Alt and
// its underlined letter), F1 for Help, Alt+F4 to close, and Escape for Cancel during a run. The Games button at the run
// strip's left opens the Games list, and the actions then take the games file it saved.
class MainDialog {
 public:
  explicit MainDialog(std::string ini_path);
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Shows the dialog and returns when it has been closed and the settings written.
  void run(HINSTANCE instance);

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  // The dialog's message loop shows each message to this filter first: F1 anywhere in the dialog is Help.
  static LRESULT CALLBACK key_filter(int code, WPARAM wparam, LPARAM lparam);
  INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);

  void init_dialog();
  // Every control where the layout puts it at the dialog's client size; a log shown to its end stays so.
  void place_controls();
  // The window size that gives the design's client size: the dialog's smallest.
  SIZE smallest_size() const;
  void refresh_controls();
  void command(int id);
  std::string field_text(int id) const;
  void set_field_text(int id, const std::string& text);
  void copy_field(int id);
  void browse_file(int id, const FileFilter& filter);
  void take_rom_folder(const std::string& folder);
  void run_action(int id);
  // The strip reset and the controls closed, then start called; opened again when it started nothing.
  void start_run(const std::function<bool()>& start);
  // The Games button: the Games list's run, then (on kOpenGamesMessage) the list over what it gathered, modal.
  void open_games_list();
  void show_games_list();
  // The games file every action takes from now on (empty: the whole folder), kept in the window's own settings file.
  void keep_games_file(const std::string& path);
  void set_run_going(bool going);
  void show_progress(std::size_t done, std::size_t total, std::uint64_t bytes_written);
  // The strip once the run has ended: how it ended, and the bar reset.
  void show_run_end();
  void set_progress_text(const std::string& text);
  void close();
  void save_log();
  void show_help();
  void show_appended(std::string_view message);
  void save_once();

  // The cartridge's choices in the strip, from and into the window's own settings file (never tolvmmw.ini).
  void load_cart_choices();
  void take_cart_size();
  void take_split();

  Settings settings_;
  std::string ini_path_;
  std::size_t cart_choice_ = 0;
  bool split_ = false;
  DialogSession session_;
  HWND dialog_ = nullptr;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  bool refreshing_ = false;
  bool saved_ = false;
  HWND focus_before_run_ = nullptr;
  // What the strip showed last during the run.
  std::size_t done_shown_ = 0;
  std::size_t total_shown_ = 0;
  std::uint64_t bytes_shown_ = 0;

  // A control and its rectangle at the design size, in dialog units; control is null for the run strip's two.
  struct PlacedControl {
    HWND window;
    const ControlTemplate* control;
    DialogRect units;
  };
  std::vector<PlacedControl> placed_;

  // The games file every action takes (empty: the whole ROM folder), read from the window's own settings file when the
  // dialog opens.
  std::string games_file_;
  // What the Games list's run gathered, written by its thread and read once it has ended; whether that run is the one
  // going.
  std::vector<GameFacts> gathered_;
  bool games_pending_ = false;
};

// Posted when the Games list's run has ended: the list is opened then, outside the run's last delivery.
inline constexpr UINT kOpenGamesMessage = WM_APP + 2;

}  // namespace tolvmm::win32
