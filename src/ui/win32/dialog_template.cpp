// Builds the dialog template from the control table: header, font, then one item per control, DWORD-aligned.
#include "ui/win32/dialog_template.h"

#include <commctrl.h>

#include <string_view>

#include "platform/utf16.h"
#include "ui/cart_choice.h"
#include "ui/control_template.h"

namespace tolvmm::win32 {
namespace {

// The predefined window classes of a dialog item, by their ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

class TemplateWriter {
 public:
  void word(WORD w) { words_.push_back(w); }
  void dword(DWORD d) {
    word(LOWORD(d));
    word(HIWORD(d));
  }
  void text(std::wstring_view s) {
    for (wchar_t c : s) word(static_cast<WORD>(c));
    word(0);
  }
  void item(DWORD ex_style, DWORD style, int x, int y, int w, int h, int id) {
    align();
    dword(0);  // helpID
    dword(ex_style);
    dword(style);
    word(static_cast<WORD>(x));
    word(static_cast<WORD>(y));
    word(static_cast<WORD>(w));
    word(static_cast<WORD>(h));
    dword(static_cast<DWORD>(id));
  }
  void ordinal(WORD o) {
    word(0xFFFF);
    word(o);
  }
  void align() {
    if (words_.size() % 2 != 0) word(0);
  }
  std::vector<WORD> take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

WORD class_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::LogField:
    case ControlKind::PathField:
      return kEditClass;
    default:
      return kButtonClass;
  }
}

DWORD ex_style_of(ControlKind kind) {
  return kind == ControlKind::LogField || kind == ControlKind::PathField ? WS_EX_CLIENTEDGE : 0;
}

}  // namespace

DWORD control_style(int kind) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (static_cast<ControlKind>(kind)) {
    case ControlKind::GroupBox:
      return child | BS_GROUPBOX;
    case ControlKind::LogField:
      // Not a tab stop, but the user may click into it to select and copy.
      return child | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL;
    case ControlKind::CheckBox:
      return child | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlKind::PathField:
      return child | WS_TABSTOP | ES_AUTOHSCROLL;
    case ControlKind::PushButton:
      return child | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::DefaultButton:
      return child | WS_TABSTOP | BS_DEFPUSHBUTTON;
  }
  return child;
}

std::vector<WORD> main_dialog_template() {
  TemplateWriter t;
  t.word(1);       // dlgVer
  t.word(0xFFFF);  // signature: the extended template
  t.dword(0);      // helpID
  t.dword(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES);
  // Resizable: the design's size is the smallest (the dialog keeps to it).
  t.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER |
          DS_SHELLFONT);
  t.word(static_cast<WORD>(kMainWindowControls.size() + 5));
  t.word(0);  // x and y: DS_CENTER places the dialog
  t.word(0);
  t.word(static_cast<WORD>(kMainWindowTemplate.w));
  t.word(static_cast<WORD>(kHeightWithRunStrip));
  t.word(0);  // no menu
  t.word(0);  // the dialog class
  t.text(platform::to_utf16(kMainWindowTemplate.caption));
  t.word(kDialogFontPoints);
  t.word(FW_NORMAL);
  t.word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  t.text(kDialogFont);

  for (const ControlTemplate& c : kMainWindowControls) {
    t.item(ex_style_of(c.kind), control_style(static_cast<int>(c.kind)), c.x, c.y, c.w, c.h,
           c.id == kNoId ? -1 : c.id);
    t.ordinal(class_of(c.kind));
    t.text(platform::to_utf16(c.caption));
    t.word(0);  // no creation data
  }

  // The run strip: the cartridge's choices, in tab order before the bar; the label's mnemonic goes to the list.
  const DialogRect label = kCartSizeLabelRect;
  t.item(0, WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, label.x, label.y, label.w, label.h,
         kCartSizeLabelId);
  t.ordinal(kStaticClass);
  t.text(platform::to_utf16(ui::kCartSizeCaption));
  t.word(0);
  const DialogRect sizes = kCartSizeDroppedRect;
  t.item(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, sizes.x, sizes.y, sizes.w, sizes.h,
         kCartSizeId);
  t.ordinal(kComboBoxClass);
  t.text(L"");
  t.word(0);
  const DialogRect split = kSplitRect;
  t.item(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, split.x, split.y, split.w, split.h, kSplitId);
  t.ordinal(kButtonClass);
  t.text(platform::to_utf16(ui::kSplitCaption));
  t.word(0);
  // The bar with its words, and Cancel, which only a run enables.
  const DialogRect bar = kProgressBarRect;
  t.item(0, WS_CHILD | WS_VISIBLE, bar.x, bar.y, bar.w, bar.h, kProgressBarId);
  t.text(PROGRESS_CLASSW);
  t.text(L"");
  t.word(0);
  const DialogRect cancel = kCancelButtonRect;
  t.item(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, cancel.x, cancel.y, cancel.w, cancel.h,
         kCancelButtonId);
  t.ordinal(kButtonClass);
  t.text(L"Cancel");
  t.word(0);
  t.align();
  return t.take();
}

}  // namespace tolvmm::win32
