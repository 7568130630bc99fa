// tolvmmw_driver.exe: one request to the tolvmmw.exe that is open, for scripts (screenshots, a packaged program).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog_driver.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/games_dialog.h"
#include "ui/window_texts.h"

namespace {

namespace driver = tolvmm::driver;

// Turns one command line into one action on the main dialog of a program already open, and gives
// the outcome as its exit status: 0 when done, 1 when the request failed, 2 when the command line
// was not understood. The words and their count are checked before the dialog is looked for, so a
// mistyped request never reaches the program. The desktop is switched before any of that, since a
// thread finds windows on its own desktop and can't change desktops once it has windows there.
int usage() {
  std::fputs("usage: tolvmmw_driver click ID | start ID | text ID | place X Y W H | wait-games N | cancel-at N | games [ROW]\n"
             "         | games-close | close\n"
             "  click ID  click the button with this control identifier and wait until the program has handled it\n"
             "            and the run it started has ended\n"
             "  start ID  click the button and return once the program has handled it, while the run goes on\n"
             "  text ID   print the text of the control\n"
             "  place X Y W H  move the dialog's window to X, Y and make it W x H pixels (it keeps to its smallest)\n"
             "  wait-games N   wait until the run going on has done N games (status 1: it ended first)\n"
             "  cancel-at N    the same, then click Cancel at once and wait until the run has ended\n"
             "  games [ROW]    click Games and wait for the Games list; with ROW, every third row of the sixty around it\n"
             "                 taken out with the space key, and ROW chosen and scrolled into view\n"
             "  games-close    close the Games list with its Close button and wait until it has gone\n"
             "  close     close the dialog as its close box does and wait for the program to end\n"
             "  hold      stay running (until killed), so that Wine keeps its desktop between the programs of a run\n"
             "--desktop NAME first: look for the dialog on that desktop (one of Wine's own), once it is there\n",
             stderr);
  return 2;
}

// Games: the list opened once its run has ended; with a row, some rows around it taken out and the row chosen.
int open_games(const driver::Dialog& dialog, int row) {
  if (!dialog.click_now(tolvmm::win32::kGamesButtonId) || !dialog.wait_for_run_end()) return 1;
  const HWND list = dialog.wait_for_dialog(tolvmm::ui::kGamesCaption);
  if (list == nullptr) {
    std::fputs("tolvmmw_driver: no Games list\n", stderr);
    return 1;
  }
  const driver::RemoteList view(::GetDlgItem(list, tolvmm::win32::kGamesListId));
  // A negative row is how main says that no ROW was given: the list is left open and unedited.
  if (row < 0) return 0;
  if (!view.ready() || row >= view.count()) return 1;
  // The range is cut to the list's ends. In a list of 100, row 40 gives 10, 13, ... 67, which
  // includes 40 itself; row 10 gives 0, 3, ... 39, which passes over 10.
  for (int i = std::max(row - 30, 0); i < std::min(row + 30, view.count()); i += 3) {
    view.select(i);
    // Sent, not posted: the key acts on the focused row, so it must be handled before the next
    // turn moves the focus. Space flips the check box, so a row already out comes back in.
    driver::send_key(view.window(), VK_SPACE);
  }
  // The loop leaves the last flipped row chosen, so ROW is chosen again at the end.
  view.select(row);
  return 0;
}

}  // namespace

// The thread moves to the named desktop once something has made it; false when none came within the time.
bool use_desktop(const std::string& name) {
  const std::wstring wide(name.begin(), name.end());
  // 600 tries, 100 ms apart: about a minute.
  for (int tries = 0; tries < 600; ++tries) {
    // The handle stays open because the thread goes on using the desktop. A failed switch ends the
    // wait at once.
    if (HDESK desktop = ::OpenDesktopW(wide.c_str(), 0, FALSE, GENERIC_ALL)) return ::SetThreadDesktop(desktop) != 0;
    ::Sleep(100);
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--desktop") {
    if (!use_desktop(argv[2])) {
      std::fprintf(stderr, "tolvmmw_driver: no desktop %s\n", argv[2]);
      return 1;
    }
    // Drops the option and its name, so that the request is argv[1] either way.
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) return usage();
  const std::string request = argv[1];
  const bool with_id = request == "click" || request == "start" || request == "text";
  const bool place = request == "place";
  const bool cancel_at = request == "cancel-at";
  const bool wait_games = request == "wait-games" || cancel_at;
  const bool games_list = request == "games";
  if (!with_id && !place && !wait_games && !games_list && request != "games-close" && request != "close" &&
      request != "hold")
    return usage();
  // The counts include the program's name: "place" with its four numbers makes 6, and "games" may
  // have 2 or 3.
  if (games_list ? argc > 3 : argc != (with_id || wait_games ? 3 : place ? 6 : 2)) return usage();
  if (request == "hold") {
    // The desktop is made for the first program that asks for it, and goes when the last one ends.
    ::GetDesktopWindow();
    ::Sleep(INFINITE);
    return 0;
  }
  driver::Dialog dialog;
  std::string error;
  if (!dialog.attach(error)) {
    std::fprintf(stderr, "tolvmmw_driver: %s\n", error.c_str());
    return 1;
  }
  if (request == "click") return dialog.click(std::atoi(argv[2])) ? 0 : 1;
  if (request == "start") return dialog.click_now(std::atoi(argv[2])) ? 0 : 1;
  if (request == "text") {
    const std::string text = dialog.text(std::atoi(argv[2]));
    // Written by length, with no line end added.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (place) {
    return ::SetWindowPos(dialog.window(), nullptr, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                          std::atoi(argv[5]), SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (wait_games) {
    // The strip reads "N of M games" while a run goes on.
    const long games = std::atol(argv[2]);
    while (dialog.run_going()) {
      // atol stops at the first character that is no digit, so "12 of 40 games" gives 12.
      if (std::atol(dialog.text(tolvmm::win32::kProgressBarId).c_str()) >= games)
        return !cancel_at || dialog.click(tolvmm::win32::kCancelButtonId) ? 0 : 1;
      ::Sleep(5);
    }
    // The run ended before N games, or none was going.
    return 1;
  }
  if (games_list) return open_games(dialog, argc == 3 ? std::atoi(argv[2]) : -1);
  if (request == "games-close") {
    const HWND list = dialog.wait_for_dialog(tolvmm::ui::kGamesCaption, 5000);
    if (list == nullptr) return 1;
    // The press is only posted, so the wait below is what shows that the list has closed.
    driver::press(list, tolvmm::win32::kGamesCloseId);
    return driver::wait_until_gone(list) ? 0 : 1;
  }
  if (request == "close") {
    dialog.close();
    return dialog.wait_for_exit() ? 0 : 1;
  }
  return usage();
}
