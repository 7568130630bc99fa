// The Games list dialog: a virtual list view over the list (only the rows in sight are asked for), its filter, the
// check boxes, editing in place, drag and Move Up/Down, the running total and Save.
#include "ui/win32/games_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/utf16.h"
#include "ui/win32/desktop.h"
#include "ui/win32/dialog_template.h"
#include "ui/window_texts.h"

namespace tolvmm::win32 {
namespace {

using platform::to_utf16;
using platform::to_utf8;

// Shows a modal dialog over its own copy of a games list and hands results out only through the
// caller's callbacks, so edits that were not saved go when it closes. Window messages reach one
// object by way of procedure and handle, which pass them on to notify and command. The view stores
// no rows: it asks fill for what it draws, and shown_ translates its item numbers into rows of
// list_. A change of filter or order must therefore end in show_rows, which rebuilds shown_, while
// a check box needs only a redraw and a new total.
constexpr int kDesignW = 400;
constexpr int kDesignH = 250;

// A control, its rectangle at the design size in dialog units, and how it follows a larger dialog.
struct GamesControl {
  int id;
  DialogRect units;
  // The first two stretch the control by the pixels the client area has gained over the design;
  // the last two shift it by them. A control with none of them stays put.
  bool widens, heightens, keeps_right, keeps_bottom;
};
// The template is written in this order, so it is also the tab order, and a mnemonic in the
// filter's label would go to the edit field after it.
constexpr GamesControl kControls[] = {
    {kGamesFilterLabelId, {6, 8, 26, 8}, false, false, false, false},
    {kGamesFilterId, {34, 6, 360, 12}, true, false, false, false},
    {kGamesListId, {6, 22, 388, 190}, true, true, false, false},
    {kGamesTotalId, {6, 216, 388, 8}, true, false, false, true},
    {kGamesUpId, {6, 230, 50, 14}, false, false, false, true},
    {kGamesDownId, {60, 230, 50, 14}, false, false, false, true},
    {kGamesSaveId, {226, 230, 50, 14}, false, false, true, true},
    {kGamesUseAllId, {280, 230, 60, 14}, false, false, true, true},
    {kGamesCloseId, {344, 230, 50, 14}, false, false, true, true},
};
// The columns' widths in dialog units: together less than the list is wide within its scroll bar.
constexpr int kColumnUnits[kGamesColumnCount] = {110, 136, 36, 84};

// Windows keeps raw pointers to this object, in DWLP_USER and as the subclass data of the list
// view, so it must not be moved and must outlive the dialog.
class GamesDialog {
 public:
  GamesDialog(GamesList list, std::uint64_t base_bytes, std::uint64_t cartridge, std::string kept,
              GamesDialogCalls calls)
      : list_(std::move(list)),
        base_bytes_(base_bytes),
        cartridge_(cartridge),
        kept_(std::move(kept)),
        calls_(std::move(calls)) {}

  // The call below returns only once the dialog has ended, which keeps both the template words and
  // this object alive for as long as Windows uses them.
  void run(HWND owner) {
    const std::vector<WORD> words = games_dialog_template();
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
                              procedure, reinterpret_cast<LPARAM>(this));
  }

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      reinterpret_cast<GamesDialog*>(lparam)->dialog_ = dialog;
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer here yet and are
    // left to Windows.
    auto* self = reinterpret_cast<GamesDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    return self == nullptr ? FALSE : self->handle(message, wparam, lparam);
  }

  // The list view's own messages while a row is dragged: the mouse is captured, and the button's release drops it.
  static LRESULT CALLBACK list_procedure(HWND view, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                         DWORD_PTR data) {
    auto* self = reinterpret_cast<GamesDialog*>(data);
    // The identifier 1 and the procedure must be the pair given to SetWindowSubclass. The message
    // still goes on to the view below.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(view, list_procedure, 1);
    if (self->dragging_) {
      switch (message) {
        case WM_MOUSEMOVE:
          // The halves are read as signed because a captured mouse can be left of or above the
          // view: 0xFFFB is -5, not 65531.
          self->drag_over(POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
          return 0;
        case WM_LBUTTONUP:
          // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
          // to this same procedure while it runs.
          self->dragging_ = false;
          ::ReleaseCapture();
          self->drop(POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
          return 0;
        case WM_KEYDOWN:
          if (wparam == VK_ESCAPE) {
            self->dragging_ = false;
            ::ReleaseCapture();
            return 0;
          }
          break;
        // The capture went to another window: the drag ends with no row moved, and the view still
        // gets the message.
        case WM_CAPTURECHANGED:
          self->dragging_ = false;
          break;
        default:
          break;
      }
    }
    return ::DefSubclassProc(view, message, wparam, lparam);
  }

  // TRUE means the message was dealt with; FALSE leaves it to the dialog manager's default
  // handling.
  INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_INITDIALOG:
        init();
        return FALSE;  // the focus is set
      case WM_SIZE:
        // A minimized window has no useful client area to lay out.
        if (wparam != SIZE_MINIMIZED) place_controls();
        return TRUE;
      case WM_GETMINMAXINFO: {
        // smallest_ stays zero until init has measured the frame, and a zero size would be no
        // limit.
        if (dialog_ == nullptr || smallest_.cx == 0) return FALSE;
        reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{smallest_.cx, smallest_.cy};
        return TRUE;
      }
      // A dialog procedure's return value does not reach the sender of a notification. The answer
      // goes into DWLP_MSGRESULT, and TRUE tells Windows to use it.
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom != static_cast<UINT_PTR>(kGamesListId)) return FALSE;
        ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, notify(header));
        return TRUE;
      }
      case WM_COMMAND:
        command(LOWORD(wparam), HIWORD(wparam));
        return TRUE;
      case WM_CLOSE:
        ::EndDialog(dialog_, IDCANCEL);
        return TRUE;
      default:
        return FALSE;
    }
  }

  // Columns, control handles and sizes are set up before the first show_rows, which needs view_
  // and the filter field. FALSE is returned to Windows afterwards so that the focus set here stays
  // on the list.
  void init() {
    view_ = ::GetDlgItem(dialog_, kGamesListId);
    ::SendMessageW(view_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    // The check boxes' state is the list's, asked for with the text, never kept by the view.
    ::SendMessageW(view_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    for (int c = 0; c < kGamesColumnCount; ++c) {
      // With left and top at zero, the right edge comes back as the column's width in pixels for
      // the dialog's font.
      RECT r{0, 0, kColumnUnits[c], 1};
      ::MapDialogRect(dialog_, &r);
      // The view's columns start at the second entry of the table, so column 0 takes entry 1.
      const std::wstring name = to_utf16(ui::kGamesColumns[c + 1]);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = c == kSizeColumn ? LVCFMT_RIGHT : LVCFMT_LEFT;
      column.cx = r.right;
      column.pszText = const_cast<wchar_t*>(name.c_str());
      ::SendMessageW(view_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    ::SetWindowSubclass(view_, list_procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    ::SendDlgItemMessageW(dialog_, kGamesFilterId, EM_SETCUEBANNER, TRUE,
                          reinterpret_cast<LPARAM>(to_utf16(ui::kGamesFilterHint).c_str()));
    // The pointers stay valid because kControls has static storage.
    for (const GamesControl& c : kControls) placed_.push_back({::GetDlgItem(dialog_, c.id), &c});

    RECT design{0, 0, kDesignW, kDesignH};
    ::MapDialogRect(dialog_, &design);
    design_ = SIZE{design.right, design.bottom};
    RECT window{};
    RECT client{};
    ::GetWindowRect(dialog_, &window);
    ::GetClientRect(dialog_, &client);
    // The smallest outer size is the design's client size plus the frame. With a design 700 pixels
    // wide, a window of 716 and a client area of 700, it is 716.
    smallest_ = SIZE{design_.cx + (window.right - window.left) - client.right,
                     design_.cy + (window.bottom - window.top) - client.bottom};

    show_rows(list_.size() > 0 ? std::optional<std::size_t>(0) : std::nullopt);
    show_total();
    ::SetFocus(view_);
  }

  // Each control is placed from its design rectangle, not from where it is now, so repeated
  // resizing adds up no rounding errors. Before init has filled placed_ there is nothing to do.
  void place_controls() {
    if (placed_.empty()) return;
    RECT client{};
    ::GetClientRect(dialog_, &client);
    // Never negative: in a smaller client area the controls keep their design places.
    const int dw = std::max<int>(client.right - design_.cx, 0);
    const int dh = std::max<int>(client.bottom - design_.cy, 0);
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(placed_.size()));
    for (const Placed& p : placed_) {
      // This holds x, y, width and height rather than four edges. MapDialogRect scales each number
      // by itself, so right and bottom come back as the width and height in pixels. With a client
      // area 100 pixels wider than the design, the filter field gets 100 more in width and Save
      // moves 100 to the right.
      RECT r{p.control->units.x, p.control->units.y, p.control->units.w, p.control->units.h};
      ::MapDialogRect(dialog_, &r);
      const int x = r.left + (p.control->keeps_right ? dw : 0);
      const int y = r.top + (p.control->keeps_bottom ? dh : 0);
      const int w = r.right + (p.control->widens ? dw : 0);
      const int h = r.bottom + (p.control->heightens ? dh : 0);
      // DeferWindowPos may return a different handle, which must replace the old one. Null means
      // that the whole batch is lost, so no further call may use it.
      if (moves != nullptr) moves = ::DeferWindowPos(moves, p.window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves != nullptr) ::EndDeferWindowPos(moves);
    ::InvalidateRect(dialog_, nullptr, TRUE);
  }

  LRESULT notify(const NMHDR* header) {
    switch (header->code) {
      case LVN_GETDISPINFOW:
        // The view reads the answer from the structure it sent, so fill has to write into it.
        fill(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header))->item);
        return 0;
      case NM_CLICK: {
        // A click on a row's check box takes it in or out.
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
        // A click beside all the rows gives item -1, which fails the hit test.
        if (on_check_box(click->ptAction)) toggle(click->iItem);
        return 0;
      }
      case NM_DBLCLK: {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
        if (click->iItem >= 0 && !on_check_box(click->ptAction))
          ::SendMessageW(view_, LVM_EDITLABELW, static_cast<WPARAM>(click->iItem), 0);
        return 0;
      }
      case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
        // Starting from -1 searches from the first item; the answer is -1 when no item has the
        // focus, which toggle ignores and F2 checks for.
        const int focused = static_cast<int>(::SendMessageW(view_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (key == VK_SPACE) toggle(focused);
        if (key == VK_F2 && focused >= 0) ::SendMessageW(view_, LVM_EDITLABELW, static_cast<WPARAM>(focused), 0);
        return 0;
      }
      case LVN_ODFINDITEMW:
        // Typing in the list goes to the next row whose title starts with what was typed.
        return find_title(*reinterpret_cast<const NMLVFINDITEMW*>(header));
      case LVN_BEGINLABELEDITW:
        return FALSE;  // every title may be edited
      case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<const NMLVDISPINFOW*>(header)->item;
        // No text: the edit was given up.
        if (item.pszText == nullptr || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= shown_.size())
          return FALSE;
        // The filter is not applied again here, so the row keeps its place in the view until the
        // next show_rows, whatever its new title.
        list_.set_title(shown_[static_cast<std::size_t>(item.iItem)], to_utf8(item.pszText));
        ::SendMessageW(view_, LVM_REDRAWITEMS, static_cast<WPARAM>(item.iItem), item.iItem);
        // TRUE makes the view accept the edited text; FALSE above drops it.
        return TRUE;
      }
      case LVN_BEGINDRAG: {
        const int item = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
        if (item < 0 || static_cast<std::size_t>(item) >= shown_.size()) return 0;
        // The row of list_ is kept, not the view's item number: under a filter, item 2 may be row
        // 17.
        drag_row_ = shown_[static_cast<std::size_t>(item)];
        dragging_ = true;
        ::SetCapture(view_);
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
        return 0;
      }
      default:
        return 0;
    }
  }

  // The text or the check box of a row the view is about to draw.
  void fill(LVITEMW& item) {
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= shown_.size()) return;
    const GamesListRow& row = list_.row(shown_[static_cast<std::size_t>(item.iItem)]);
    // The text is copied into the view's own buffer, since the string built here is gone when fill
    // returns.
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
      std::wstring text;
      switch (item.iSubItem) {
        case kTitleColumn: text = to_utf16(row.title); break;
        case kFileColumn: text = to_utf16(row.file); break;
        case kSizeColumn: text = std::to_wstring(row.size); break;
        case kDatabaseColumn: text = to_utf16(row.database_name); break;
        default: break;
      }
      // One place is kept for the final zero: a buffer of 260 takes at most 259 characters, and
      // longer text is cut.
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
      std::copy_n(text.begin(), n, item.pszText);
      item.pszText[n] = L'\0';
    }
    if ((item.mask & LVIF_STATE) != 0) {
      // State image 1 is the empty box and 2 the checked one. The macro shifts the number into
      // bits 12 to 15, giving 0x1000 or 0x2000, and the other state bits are kept.
      item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(row.included ? 2 : 1);
      item.stateMask |= LVIS_STATEIMAGEMASK;
    }
  }

  // The view's item from which the title starts with the text typed (A to Z without regard to case), searching from
  // the start the view gives and around; -1 when there is none.
  LRESULT find_title(const NMLVFINDITEMW& find) const {
    if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr || shown_.empty()) return -1;
    const std::string typed = to_utf8(find.lvfi.psz);
    // The remainder wraps a start just past the end: 5 with five items shown becomes 0.
    const std::size_t start = find.iStart >= 0 ? static_cast<std::size_t>(find.iStart) % shown_.size() : 0;
    for (std::size_t n = 0; n < shown_.size(); ++n) {
      // Each item is tried once: from item 3 of five the order is 3, 4, 0, 1, 2.
      const std::size_t item = (start + n) % shown_.size();
      if (list_.title_starts_with(shown_[item], typed)) return static_cast<LRESULT>(item);
    }
    return -1;
  }

  bool on_check_box(POINT at) const {
    LVHITTESTINFO hit{};
    hit.pt = at;
    ::SendMessageW(view_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0;
  }

  void toggle(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= shown_.size()) return;
    const std::size_t row = shown_[static_cast<std::size_t>(item)];
    // The new state is worked out from list_, the one place where it is held. Order and filter
    // stay the same, so a redraw of the one item is enough.
    list_.set_included(row, !list_.row(row).included);
    ::SendMessageW(view_, LVM_REDRAWITEMS, static_cast<WPARAM>(item), item);
    show_total();
  }

  // Near the list's top or bottom edge, a drag scrolls it a row at a time.
  void drag_over(POINT at) {
    RECT client{};
    ::GetClientRect(view_, &client);
    RECT header{};
    ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(view_, LVM_GETHEADER, 0, 0)), &header);
    // The column header lies inside the view's client area, so the rows begin below it.
    const int top = header.bottom - header.top;
    const int row = row_height();
    // With a header of 24 pixels and rows of 18, the view scrolls up above y = 33; in a client
    // area 300 high, it scrolls down below y = 291. Only mouse movement leads here, so a resting
    // mouse does not scroll.
    if (at.y < top + row / 2) ::SendMessageW(view_, LVM_SCROLL, 0, -row);
    if (at.y > client.bottom - row / 2) ::SendMessageW(view_, LVM_SCROLL, 0, row);
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
  }

  int row_height() const {
    RECT r{};
    // On the way in, left says which rectangle is wanted; the answer overwrites it.
    r.left = LVIR_BOUNDS;
    if (shown_.empty() || !::SendMessageW(view_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 16;
    // At least 1, so that a scroll by this height is never a scroll by nothing.
    return std::max<int>(r.bottom - r.top, 1);
  }

  // The dragged row put before the row dropped on, or last when dropped below the last.
  void drop(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    const int item = static_cast<int>(::SendMessageW(view_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    std::size_t before = 0;
    if (item >= 0 && static_cast<std::size_t>(item) < shown_.size()) {
      // Translated to a row of list_, since the move counts the rows the filter hides too.
      before = shown_[static_cast<std::size_t>(item)];
    } else {
      if (shown_.empty()) return;
      RECT last{};
      last.left = LVIR_BOUNDS;
      ::SendMessageW(view_, LVM_GETITEMRECT, shown_.size() - 1, reinterpret_cast<LPARAM>(&last));
      // No item was hit, yet the point is not below the last one, as over the header: the drop
      // changes nothing.
      if (at.y < last.bottom) return;
      // One past the last row of the whole list, so the row also goes behind rows the filter
      // hides.
      before = list_.size();
    }
    // The place the row will have after the move, which is why show_rows can select it by the same
    // number.
    const std::size_t to = list_.drop_place(drag_row_, before);
    if (to != drag_row_) list_.move(drag_row_, to);
    show_rows(to);
  }

  void command(int id, int code) {
    switch (id) {
      case kGamesFilterId:
        // The selected row is read through the old shown_ before show_rows replaces it, so the
        // selection follows the game and not the item number.
        if (code == EN_CHANGE) show_rows(selected_row());
        break;
      case kGamesUpId:
        move_selected(-1);
        break;
      case kGamesDownId:
        move_selected(1);
        break;
      case kGamesSaveId:
        save();
        break;
      case kGamesUseAllId:
        // The next Save then starts without a path. The caller is given an empty path, and the
        // dialog stays open with its list unchanged.
        kept_.clear();
        if (calls_.chosen) calls_.chosen({});
        break;
      case kGamesCloseId:
        ::EndDialog(dialog_, IDCANCEL);
        break;
      default:
        break;  // Enter (IDOK) closes nothing: the list is closed with Close or Escape
    }
  }

  std::optional<std::size_t> selected_row() const {
    const int item = static_cast<int>(::SendMessageW(view_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (item < 0 || static_cast<std::size_t>(item) >= shown_.size()) return std::nullopt;
    return shown_[static_cast<std::size_t>(item)];
  }

  void move_selected(int by) {
    const std::optional<std::size_t> row = selected_row();
    if (!row) return;
    // The filter's text goes along so that the target can be chosen among the rows in view. No
    // answer leaves the list as it is.
    const std::optional<std::size_t> to = list_.next_shown(*row, by, filter_text());
    if (!to) return;
    list_.move(*row, *to);
    show_rows(*to);
  }

  std::string filter_text() const {
    const HWND field = ::GetDlgItem(dialog_, kGamesFilterId);
    // One character more than the length, for the zero GetWindowTextW writes. It returns the count
    // without that zero, and the resize then cuts it off: five letters need six places and end as
    // five.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(std::max(::GetWindowTextW(field, text.data(), static_cast<int>(text.size())), 0)));
    return to_utf8(text);
  }

  // The rows the filter shows, in the view; select_row chosen and in sight when it is one of them.
  void show_rows(std::optional<std::size_t> select_row) {
    // Replaced before any message to the view, because the view may ask for rows while it handles
    // them.
    shown_ = list_.matching(filter_text());
    ::SendMessageW(view_, LVM_SETITEMCOUNT, shown_.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    LVITEMW none{};
    // Item -1 stands for all items, and a zero state under this mask clears selection and focus.
    // Left alone, the old item number could now mark a different game.
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(view_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    if (select_row) {
      // The binary search relies on shown_ being in ascending order. With {2, 5, 9}, row 5 is item
      // 1; row 6 lands on 9, is not equal, and nothing is selected.
      const auto at = std::lower_bound(shown_.begin(), shown_.end(), *select_row);
      if (at != shown_.end() && *at == *select_row) {
        const auto item = static_cast<WPARAM>(std::distance(shown_.begin(), at));
        LVITEMW chosen{};
        chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(view_, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&chosen));
        ::SendMessageW(view_, LVM_ENSUREVISIBLE, item, FALSE);
      }
    }
    ::InvalidateRect(view_, nullptr, TRUE);
  }

  void show_total() {
    ::SetDlgItemTextW(dialog_, kGamesTotalId, to_utf16(games_list_total_text(list_, base_bytes_, cartridge_)).c_str());
  }

  void save() {
    // A copy, so that a cancelled chooser or a failed save leaves kept_ as it was.
    std::string path = kept_;
    // A games file is the user's own work: one already there is replaced only once the user says so, as the Qt
    // window's chooser asks.
    if (!pick_file(dialog_, ui::kSaveGamesTitle, ui::kGamesFileFilter, FileChoice::SaveAsking, path) || path.empty())
      return;
    std::string message;
    // Without a save_to callback the save counts as failed, and as the message is then empty no
    // box appears.
    const ui::GamesFileSaved saved = calls_.save_to ? calls_.save_to(list_, path, message) : ui::GamesFileSaved::Failed;
    if (saved != ui::GamesFileSaved::Saved) {
      if (!message.empty()) warn(dialog_, message, kErrorCaption);
      return;
    }
    // Only a file that was really saved becomes the starting path of the next Save and is reported
    // as chosen.
    kept_ = path;
    if (calls_.chosen) calls_.chosen(path);
  }

  struct Placed {
    HWND window;
    const GamesControl* control;
  };

  GamesList list_;
  std::uint64_t base_bytes_;
  std::uint64_t cartridge_;
  // Path of the games file in use, given by the caller or last saved; empty after Use All.
  std::string kept_;
  GamesDialogCalls calls_;
  HWND dialog_ = nullptr;
  HWND view_ = nullptr;
  // The client area at the design size, in pixels.
  SIZE design_{};
  // The whole window at the design size, frame included, in pixels.
  SIZE smallest_{};
  std::vector<Placed> placed_;
  // The list's rows the view shows, in order: item i of the view is row shown_[i].
  std::vector<std::size_t> shown_;
  bool dragging_ = false;
  // A row of list_, meaningful only from the start of a drag to its drop.
  std::size_t drag_row_ = 0;
};

DWORD style_of(int id) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (id) {
    case kGamesFilterLabelId:
      return child | SS_LEFT;
    case kGamesFilterId:
      return child | WS_TABSTOP | ES_AUTOHSCROLL;
    case kGamesListId:
      // LVS_OWNERDATA makes the view ask for its rows, LVS_SINGLESEL lets selected_row stop at the
      // first one found, and LVS_SHOWSELALWAYS keeps the selection visible while a Move button has
      // the focus.
      return child | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
    case kGamesTotalId:
      // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next
      // letter.
      return child | SS_LEFT | SS_NOPREFIX;
    default:
      return child | WS_TABSTOP | BS_PUSHBUTTON;
  }
}

const char* caption_of(int id) {
  switch (id) {
    case kGamesFilterLabelId: return ui::kGamesFilterLabel;
    case kGamesUpId: return ui::kGamesMoveUp;
    case kGamesDownId: return ui::kGamesMoveDown;
    case kGamesSaveId: return ui::kGamesSave;
    case kGamesUseAllId: return ui::kGamesUseAll;
    case kGamesCloseId: return ui::kGamesClose;
    // The filter field and the list start without text, and show_total fills in the total.
    default: return "";
  }
}

}  // namespace

std::vector<WORD> games_dialog_template() {
  TemplateWriter t;
  // The item count in the header must match the controls written below, so both come from
  // kControls.
  t.dialog(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | DS_MODALFRAME | DS_CENTER,
           static_cast<int>(std::size(kControls)), kDesignW, kDesignH, to_utf16(ui::kGamesCaption));
  for (const GamesControl& c : kControls) {
    const std::wstring caption = to_utf16(caption_of(c.id));
    const DWORD style = style_of(c.id);
    // The list view is named by its class string, as it has no predefined ordinal like the edit,
    // static and button classes.
    if (c.id == kGamesListId)
      t.control(WS_EX_CLIENTEDGE, style, c.units, c.id, WC_LISTVIEWW, caption);
    else if (c.id == kGamesFilterId)
      t.control(WS_EX_CLIENTEDGE, style, c.units, c.id, kEditClass, caption);
    else if (c.id == kGamesFilterLabelId || c.id == kGamesTotalId)
      t.control(0, style, c.units, c.id, kStaticClass, caption);
    else
      t.control(0, style, c.units, c.id, kButtonClass, caption);
  }
  t.align();
  return t.take();
}

// Returns only when the dialog has closed. The list is taken by value, so the caller learns of
// changes through save_to and chosen alone.
void show_games_dialog(HWND owner, GamesList list, std::uint64_t base_bytes, std::uint64_t cartridge,
                       const std::string& kept, GamesDialogCalls calls) {
  GamesDialog dialog(std::move(list), base_bytes, cartridge, kept, std::move(calls));
  dialog.run(owner);
}

}  // namespace tolvmm::win32
