// The main dialog: built from the control template, bound to the Settings, each button one call of the core.
#include "ui/win32/main_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_open.h"
#include "platform/utf16.h"
#include "platform/whole_file.h"
#include "settings/program_dir.h"
#include "settings/setting_fields.h"
#include "ui/control_layout.h"
#include "ui/cart_choice.h"
#include "ui/control_template.h"
#include "ui/games_choice.h"
#include "ui/run_strip_text.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/games_dialog.h"
#include "ui/win32/resources.h"
#include "ui/win32/window_store.h"

namespace tolvmm::win32 {
namespace {

using namespace control_id;
using platform::to_utf16;
using platform::to_utf8;

static_assert(kSwitchIds.size() == kSwitchFields.size() && kPathIds.size() == kPathFields.size());

// The Settings member behind a check box or a path field; null for any other control.
bool Settings::*switch_member(int id) {
  for (std::size_t i = 0; i < kSwitchIds.size(); ++i)
    if (kSwitchIds[i] == id) return kSwitchFields[i].member;
  return nullptr;
}

std::string Settings::*path_member(int id) {
  for (std::size_t i = 0; i < kPathIds.size(); ++i)
    if (kPathIds[i] == id) return kPathFields[i].member;
  return nullptr;
}

// The controls a run leaves alone: the log's buttons, Help and Exit (which cancels the run first).
constexpr int kKeptDuringRun[] = {kClearLog, kSaveLog, kHelp, kExit};

// The strip's controls after the template's, closed during a run as the switches are.
constexpr int kStripChoices[] = {kCartSizeId, kSplitId};

bool kept_during_run(int id) {
  return std::find(std::begin(kKeptDuringRun), std::end(kKeptDuringRun), id) != std::end(kKeptDuringRun);
}

// A rectangle of dialog units in the dialog's pixels, each of left, top, width and height converted on its own, as
// the dialog was made from its template.
PixelRect pixels_of(HWND dialog, DialogRect units) {
  RECT r{units.x, units.y, units.w, units.h};
  ::MapDialogRect(dialog, &r);
  return {r.left, r.top, r.right, r.bottom};
}

// Whether the log's last line is in view: at its end, or too short to scroll.
bool log_at_end(HWND log) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (!::GetScrollInfo(log, SB_VERT, &info)) return true;
  return info.nPos + static_cast<int>(info.nPage) > info.nMax;
}

// The progress bar draws its window text over itself, centred, as the Qt window's bar does: the bar is painted into a
// bitmap first, the text over it, then the whole onto the screen at once.
LRESULT CALLBACK progress_bar_with_text(HWND bar, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) {
  switch (message) {
    case WM_SETTEXT: {
      const LRESULT result = ::DefSubclassProc(bar, message, wparam, lparam);
      ::InvalidateRect(bar, nullptr, FALSE);
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC screen = ::BeginPaint(bar, &paint);
      RECT area{};
      ::GetClientRect(bar, &area);
      const HDC dc = ::CreateCompatibleDC(screen);
      const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, area.right, area.bottom);
      const HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
      ::DefSubclassProc(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
      std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(bar)) + 1, L'\0');
      const int length = ::GetWindowTextW(bar, text.data(), static_cast<int>(text.size()));
      text.resize(static_cast<std::size_t>(std::max(length, 0)));
      const auto font = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(bar), WM_GETFONT, 0, 0));
      const HGDIOBJ old_font = font != nullptr ? ::SelectObject(dc, font) : nullptr;
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
      ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      ::BitBlt(screen, 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
      if (old_font != nullptr) ::SelectObject(dc, old_font);
      ::SelectObject(dc, old_bitmap);
      ::DeleteObject(bitmap);
      ::DeleteDC(dc);
      ::EndPaint(bar, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(bar, progress_bar_with_text, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(bar, message, wparam, lparam);
}

using ui::kAboutText;
using ui::kReadmeMissing;
using ui::kSaveLogMax;
using ui::kUnableToSaveFile;
constexpr const char* kReadmeNotOpened = "Unable To Open Readme.txt help file";

}  // namespace

MainDialog::MainDialog(std::string ini_path)
    : ini_path_(std::move(ini_path)),
      session_({[this](std::string_view message) { show_appended(message); },
             [this] { ::SetDlgItemTextW(dialog_, kLog, L""); }, [this] { refresh_controls(); },
             [this](const std::string& text, const std::string& caption) { warn(dialog_, text, caption); },
             [this](std::size_t done, std::size_t total, std::uint64_t bytes) { show_progress(done, total, bytes); },
             [this] {
               // The strip first: whoever sees the buttons open again sees how the run ended.
               show_run_end();
               set_run_going(false);
               // The Games list's run has gathered the games: the list opens once this message has been handled.
               if (std::exchange(games_pending_, false) && dialog_ != nullptr)
                 ::PostMessageW(dialog_, kOpenGamesMessage, 0, 0);
             }}) {}

void MainDialog::run(HINSTANCE instance) {
  const std::vector<WORD> words = main_dialog_template();
  icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                          ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  small_icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  const HHOOK keys = ::SetWindowsHookExW(WH_MSGFILTER, key_filter, nullptr, ::GetCurrentThreadId());
  ::DialogBoxIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr, procedure,
                            reinterpret_cast<LPARAM>(this));
  if (keys != nullptr) ::UnhookWindowsHookEx(keys);
  // The dialog waited for its run before it closed; this is for a dialog that could not be made at all.
  session_.finish();
  dialog_ = nullptr;
  // The one place the settings are written: the dialog's end, whether by Exit or by the close box.
  save_once();
  if (icon_ != nullptr) ::DestroyIcon(icon_);
  if (small_icon_ != nullptr) ::DestroyIcon(small_icon_);
}

INT_PTR CALLBACK MainDialog::procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    auto* self = reinterpret_cast<MainDialog*>(lparam);
    self->dialog_ = dialog;
  }
  auto* self = reinterpret_cast<MainDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  return self == nullptr ? FALSE : self->handle(message, wparam, lparam);
}

LRESULT CALLBACK MainDialog::key_filter(int code, WPARAM wparam, LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  // Only the main dialog's: a message box or a chooser of it runs a dialog loop of its own, which is left alone.
  if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    const HWND root = ::GetAncestor(msg->hwnd, GA_ROOT);
    if (root != nullptr && ::GetWindowLongPtrW(root, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(procedure)) {
      if (auto* self = reinterpret_cast<MainDialog*>(::GetWindowLongPtrW(root, DWLP_USER))) {
        self->show_help();
        return TRUE;
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

INT_PTR MainDialog::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kRunEventsMessage:
      session_.deliver();
      // Painting waits for an empty message queue, which a run keeps full: the log is painted after each batch.
      if (dialog_ != nullptr) ::UpdateWindow(::GetDlgItem(dialog_, kLog));
      return TRUE;
    case kOpenGamesMessage:
      show_games_list();
      return TRUE;
    case WM_INITDIALOG:
      init_dialog();
      return FALSE;  // the focus is set
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) place_controls();
      return TRUE;
    case WM_GETMINMAXINFO: {
      if (dialog_ == nullptr || ::IsIconic(dialog_)) return FALSE;
      const SIZE smallest = smallest_size();
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{smallest.cx, smallest.cy};
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (code == EN_CHANGE) {
        if (refreshing_ || path_member(id) == nullptr) return TRUE;
        // A field closed for the run keeps the record's value, whatever reaches it.
        if (session_.running())
          refresh_controls();
        else
          copy_field(id);
        return TRUE;
      }
      if (id == kCartSizeId && code == CBN_SELCHANGE) {
        if (session_.running())
          refresh_controls();
        else
          take_cart_size();
        return TRUE;
      }
      if (code != BN_CLICKED) return FALSE;
      if (session_.running() && id != kCancelButtonId && !kept_during_run(id)) {
        // Closed for the run: a click that reaches the control anyway changes nothing.
        refresh_controls();
        return TRUE;
      }
      if (bool Settings::*member = switch_member(id)) {
        settings_.*member = ::IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
        return TRUE;
      }
      command(id);
      return TRUE;
    }
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wparam);
      const std::string folder = dropped_folder(drop);
      ::DragFinish(drop);
      if (!session_.running()) take_rom_folder(folder);
      return TRUE;
    }
    case WM_CLOSE:
      close();
      return TRUE;
    case WM_ENDSESSION:
      // The session ends before the dialog does: the run is stopped and the settings written now, as closing would.
      if (wparam != 0) {
        session_.finish();
        save_once();
      }
      return TRUE;
    default:
      (void)lparam;
      return FALSE;
  }
}

void MainDialog::init_dialog() {
  if (icon_ != nullptr) ::SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  if (small_icon_ != nullptr) ::SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  // The log holds what a run of 4096 games says; the path fields hold what the Settings do.
  ::SendDlgItemMessageW(dialog_, kLog, EM_SETLIMITTEXT, 0, 0);
  for (int id : kPathIds) ::SendDlgItemMessageW(dialog_, id, EM_SETLIMITTEXT, kPathFieldMax, 0);
  // The controls in the order they were made, which is the template's, then the run strip's Games button, bar and
  // Cancel.
  placed_.clear();
  HWND child = ::GetWindow(dialog_, GW_CHILD);
  for (const ControlTemplate& c : kMainWindowControls) {
    if (child == nullptr) break;
    placed_.push_back({child, &c, DialogRect{c.x, c.y, c.w, c.h}});
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  placed_.push_back({::GetDlgItem(dialog_, kGamesButtonId), nullptr, kGamesButtonRect});
  placed_.push_back({::GetDlgItem(dialog_, kCartSizeLabelId), nullptr, kCartSizeLabelRect});
  placed_.push_back({::GetDlgItem(dialog_, kCartSizeId), nullptr, kCartSizeDroppedRect});
  placed_.push_back({::GetDlgItem(dialog_, kSplitId), nullptr, kSplitRect});
  placed_.push_back({::GetDlgItem(dialog_, kProgressBarId), nullptr, kProgressBarRect});
  placed_.push_back({::GetDlgItem(dialog_, kCancelButtonId), nullptr, kCancelButtonRect});
  ::SetWindowSubclass(::GetDlgItem(dialog_, kProgressBarId), progress_bar_with_text, 0, 0);
  // Frames lie beneath the controls they surround, whatever their place in the template.
  for (const PlacedControl& p : placed_)
    if (p.control != nullptr && p.control->kind == ControlKind::GroupBox)
      ::SetWindowPos(p.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::DragAcceptFiles(dialog_, TRUE);
  session_.set_window(dialog_);

  session_.start(settings_, ini_path_);
  load_cart_choices();
  games_file_ = to_utf8(window_value(to_utf16(ui::kGamesFileKey)));
  refresh_controls();
  ::SetFocus(::GetDlgItem(dialog_, kNumber));
}

void MainDialog::place_controls() {
  if (dialog_ == nullptr || placed_.empty()) return;
  const PixelRect design = pixels_of(dialog_, DialogRect{0, 0, kMainWindowTemplate.w, kHeightWithRunStrip});
  RECT client{};
  ::GetClientRect(dialog_, &client);
  const ExtraRoom extra{client.right - design.w, client.bottom - design.h};
  const HWND log = ::GetDlgItem(dialog_, kLog);
  // The new width wraps the log's lines anew, which would leave the view where it was.
  const bool at_end = log_at_end(log);
  HDWP moves = ::BeginDeferWindowPos(static_cast<int>(placed_.size()));
  for (const PlacedControl& p : placed_) {
    const PixelRect at = pixels_of(dialog_, p.units);
    PixelRect r{};
    const int id = ::GetDlgCtrlID(p.window);
    if (p.control != nullptr)
      r = place_control(*p.control, at, extra);
    else if (id == kProgressBarId)
      r = place_progress_bar(at, extra);
    else if (id == kCancelButtonId)
      r = place_cancel_button(at, extra);
    else if (id == kGamesButtonId)
      r = place_games_button(at, extra);
    else
      r = place_cart_choice(at, extra);
    if (moves != nullptr)
      moves = ::DeferWindowPos(moves, p.window, nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (moves != nullptr) ::EndDeferWindowPos(moves);
  if (at_end) ::SendMessageW(log, EM_LINESCROLL, 0, ::SendMessageW(log, EM_GETLINECOUNT, 0, 0));
  // The frames are drawn anew where they now stand, and nothing of them where they stood: at once, as the size changes,
  // not once the message queue is empty.
  ::RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

SIZE MainDialog::smallest_size() const {
  const PixelRect design = pixels_of(dialog_, DialogRect{0, 0, kMainWindowTemplate.w, kHeightWithRunStrip});
  RECT window{};
  RECT client{};
  ::GetWindowRect(dialog_, &window);
  ::GetClientRect(dialog_, &client);
  // The frame and caption as they are now, around the design's client area.
  return SIZE{design.w + (window.right - window.left) - client.right,
              design.h + (window.bottom - window.top) - client.bottom};
}

void MainDialog::refresh_controls() {
  if (dialog_ == nullptr) return;
  refreshing_ = true;
  for (std::size_t i = 0; i < kSwitchIds.size(); ++i)
    ::CheckDlgButton(dialog_, kSwitchIds[i], settings_.*kSwitchFields[i].member ? BST_CHECKED : BST_UNCHECKED);
  for (std::size_t i = 0; i < kPathIds.size(); ++i) {
    const std::string& value = settings_.*kPathFields[i].member;
    if (field_text(kPathIds[i]) != value) set_field_text(kPathIds[i], value);
  }
  ::SendDlgItemMessageW(dialog_, kCartSizeId, CB_SETCURSEL, static_cast<WPARAM>(cart_choice_), 0);
  ::CheckDlgButton(dialog_, kSplitId, split_ ? BST_CHECKED : BST_UNCHECKED);
  refreshing_ = false;
}

void MainDialog::load_cart_choices() {
  for (const ui::CartSizeChoice& c : ui::kCartSizeChoices)
    ::SendDlgItemMessageW(dialog_, kCartSizeId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_utf16(c.text).c_str()));
  cart_choice_ = ui::cart_choice_of(to_utf8(window_value(to_utf16(ui::kCartSizeKey))));
  split_ = ui::split_of(to_utf8(window_value(to_utf16(ui::kSplitKey))));
}

void MainDialog::take_cart_size() {
  const LRESULT chosen = ::SendDlgItemMessageW(dialog_, kCartSizeId, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= ui::kCartSizeChoices.size()) return;
  cart_choice_ = static_cast<std::size_t>(chosen);
  // A file that cannot be written keeps the choice for this session only: nothing to stop the user for.
  set_window_value(to_utf16(ui::kCartSizeKey), to_utf16(ui::stored_cart_size(cart_choice_)));
}

void MainDialog::take_split() {
  split_ = ::IsDlgButtonChecked(dialog_, kSplitId) == BST_CHECKED;
  set_window_value(to_utf16(ui::kSplitKey), to_utf16(ui::stored_split(split_)));
}

std::string MainDialog::field_text(int id) const {
  const HWND field = ::GetDlgItem(dialog_, id);
  const int length = ::GetWindowTextLengthW(field);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(field, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return to_utf8(text);
}

void MainDialog::set_field_text(int id, const std::string& text) {
  const bool was = refreshing_;
  refreshing_ = true;
  ::SetDlgItemTextW(dialog_, id, to_utf16(text).c_str());
  refreshing_ = was;
}

void MainDialog::copy_field(int id) {
  if (std::string Settings::*member = path_member(id)) settings_.*member = field_text(id);
}

void MainDialog::browse_file(int id, const FileFilter& filter) {
  std::string chosen;
  // The chooser's result buffer holds a path field: a longer path changes nothing, as the chooser itself would.
  if (pick_file(dialog_, "", filter, FileChoice::Open, chosen) && !chosen.empty() && chosen.size() <= kPathFieldMax)
    set_field_text(id, chosen);
  copy_field(id);
}

void MainDialog::take_rom_folder(const std::string& folder) {
  if (folder.empty() || folder.size() > kPathFieldMax) return;
  set_field_text(kRomPath, folder);
  copy_field(kRomPath);
}

void MainDialog::command(int id) {
  if (const ui::FileBrowse* browse = ui::file_browse_of(id)) {
    browse_file(browse->field, *browse->filter);
    return;
  }
  switch (id) {
    case kRomPathBrowse: {
      std::string chosen;
      if (pick_folder(dialog_, kRomPathPrompt, chosen)) take_rom_folder(chosen);
      break;
    }
    case kCheckSize:
    case kListRoms:
    case kListMenu:
    case kCheckBad:
    case kMakeRom:
      run_action(id);
      break;
    case kGamesButtonId:
      open_games_list();
      break;
    case kClearLog:
      session_.clear_log();
      break;
    case kSaveLog:
      save_log();
      break;
    case kHelp:
      show_help();
      break;
    case kExit:
      close();
      break;
    case kSplitId:
      take_split();
      break;
    case kCancelButtonId:
      // Cancel, or Escape: stops a run that is going, and nothing else.
      if (session_.running()) {
        session_.cancel();
        ::EnableWindow(::GetDlgItem(dialog_, kCancelButtonId), FALSE);
      }
      break;
    default:
      break;
  }
}

void MainDialog::run_action(int id) {
  start_run([&] { return session_.run(id, settings_, ini_path_, games_file_, ui::cart_options(cart_choice_, split_)); });
}

void MainDialog::open_games_list() {
  start_run([&] { return games_pending_ = session_.gather_games(settings_, ini_path_, gathered_); });
}

void MainDialog::start_run(const std::function<bool()>& start) {
  if (session_.running()) return;
  ::SendDlgItemMessageW(dialog_, kProgressBarId, PBM_SETRANGE32, 0, 1);
  ::SendDlgItemMessageW(dialog_, kProgressBarId, PBM_SETPOS, 0, 0);
  done_shown_ = 0;
  total_shown_ = 0;
  bytes_shown_ = 0;
  set_progress_text("");
  set_run_going(true);
  if (!start()) set_run_going(false);
}

void MainDialog::show_games_list() {
  if (dialog_ == nullptr || session_.running()) return;
  GamesList list = ui::games_list_over(std::exchange(gathered_, {}), games_file_);
  GamesDialogCalls calls;
  calls.save_to = [this](const GamesList& games, const std::string& path, std::string& message) {
    return ui::save_games_list(games, path, settings_, ini_path_, message);
  };
  calls.chosen = [this](const std::string& path) { keep_games_file(path); };
  show_games_dialog(dialog_, std::move(list), ui::menu_base_bytes(settings_, ini_path_), ui::cart_options(cart_choice_, split_).size, games_file_,
                    std::move(calls));
}

void MainDialog::keep_games_file(const std::string& path) {
  games_file_ = path;
  // Kept in the window's own settings file, under the Qt window's key, never in tolvmmw.ini.
  if (!set_window_value(to_utf16(ui::kGamesFileKey), to_utf16(path)))
    warn(dialog_, "Unable to keep the games file in " + to_utf8(window_store_path()), kErrorCaption);
}

void MainDialog::set_run_going(bool going) {
  if (dialog_ == nullptr) return;
  if (going) focus_before_run_ = ::GetFocus();
  for (const ControlTemplate& c : kMainWindowControls) {
    if (c.kind == ControlKind::GroupBox || c.kind == ControlKind::LogField || kept_during_run(c.id)) continue;
    ::EnableWindow(::GetDlgItem(dialog_, c.id), going ? FALSE : TRUE);
  }
  ::EnableWindow(::GetDlgItem(dialog_, kGamesButtonId), going ? FALSE : TRUE);
  for (int id : kStripChoices) ::EnableWindow(::GetDlgItem(dialog_, id), going ? FALSE : TRUE);
  const HWND cancel = ::GetDlgItem(dialog_, kCancelButtonId);
  ::EnableWindow(cancel, going ? TRUE : FALSE);
  if (going) {
    // The focus leaves the disabled button for the progress bar, where a second Enter or Space does nothing: neither
    // another run nor a Cancel that was not meant. Escape cancels. (Not the log: a multi-line edit field closes its
    // dialog on Escape.)
    ::SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(dialog_, kProgressBarId)), TRUE);
  } else if (focus_before_run_ != nullptr && ::IsWindowEnabled(focus_before_run_)) {
    ::SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_before_run_), TRUE);
  }
  if (!going) focus_before_run_ = nullptr;
}

void MainDialog::show_progress(std::size_t done, std::size_t total, std::uint64_t bytes_written) {
  const HWND bar = ::GetDlgItem(dialog_, kProgressBarId);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(std::max<std::size_t>(total, 1)));
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::min(done, std::max<std::size_t>(total, 1))), 0);
  done_shown_ = done;
  total_shown_ = total;
  bytes_shown_ = bytes_written;
  set_progress_text(ui::progress_text(done, total, bytes_written));
}

void MainDialog::show_run_end() {
  if (dialog_ == nullptr) return;
  const HWND bar = ::GetDlgItem(dialog_, kProgressBarId);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, 1);
  ::SendMessageW(bar, PBM_SETPOS, 0, 0);
  const ui::RunEnd end = ui::run_end_of(session_.succeeded(), session_.cancel_asked());
  set_progress_text(ui::run_end_text(end, done_shown_, total_shown_, bytes_shown_, session_.parts()));
}

void MainDialog::set_progress_text(const std::string& text) {
  ::SetDlgItemTextW(dialog_, kProgressBarId, to_utf16(text).c_str());
}

void MainDialog::close() {
  // The dialog waits for the run it cancels, so that nothing the run wrote is left half done; what the run changed
  // is taken before the settings are written.
  session_.finish();
  ::EndDialog(dialog_, 0);
}

void MainDialog::save_log() {
  std::string path;
  if (!pick_file(dialog_, kSaveLogTitle, kLogFileFilter, FileChoice::Save, path) || path.empty()) return;
  // As bytes: the log already carries CR LF. The file is replaced only once the new one is complete, so a failed
  // save leaves an earlier file as it was.
  const std::string& text = session_.log_text();
  const std::string_view saved(text.data(), std::min(text.size(), kSaveLogMax));
  if (!platform::write_whole_file(path, saved, platform::FileText::bytes))
    warn(dialog_, kUnableToSaveFile, kErrorCaption);
}

void MainDialog::show_help() {
  const std::string path = data_dir() + "readme.txt";
  std::FILE* in = platform::open_file(path, "r");
  if (in == nullptr) {
    warn(dialog_, kReadmeMissing, kErrorCaption);
    session_.append(kAboutText);
    return;
  }
  std::fclose(in);
  if (!open_document(dialog_, path)) warn(dialog_, kReadmeNotOpened, kErrorCaption);
}

void MainDialog::show_appended(std::string_view message) {
  if (message.empty() || dialog_ == nullptr) return;
  const HWND log = ::GetDlgItem(dialog_, kLog);
  const LRESULT end = ::SendMessageW(log, WM_GETTEXTLENGTH, 0, 0);
  ::SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
  ::SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(to_utf16(message).c_str()));
  ::SendMessageW(log, EM_SCROLLCARET, 0, 0);
}

void MainDialog::save_once() {
  if (saved_) return;
  saved_ = true;
  session_.save(settings_, ini_path_);
}

}  // namespace tolvmm::win32
