// Builds the dialog template from the control table: header, font, then one item per control, DWORD-aligned.
#include "ui/win32/dialog_template.h"

#include <commctrl.h>

#include <string_view>

#include "platform/utf16.h"
#include "ui/cart_choice.h"
#include "ui/control_template.h"

namespace tolvmm::win32 {
namespace {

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

void TemplateWriter::dialog(DWORD ex_style, DWORD style, int items, int w, int h, std::wstring_view caption) {
  word(1);       // dlgVer
  word(0xFFFF);  // signature: the extended template
  dword(0);      // helpID
  dword(ex_style);
  dword(style | DS_SHELLFONT);
  word(static_cast<WORD>(items));
  word(0);  // x and y: DS_CENTER places the dialog
  word(0);
  word(static_cast<WORD>(w));
  word(static_cast<WORD>(h));
  word(0);  // no menu
  word(0);  // the dialog class
  text(caption);
  word(kDialogFontPoints);
  word(FW_NORMAL);
  word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  text(kDialogFont);
}

void TemplateWriter::item(DWORD ex_style, DWORD style, int x, int y, int w, int h, int id) {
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

void TemplateWriter::control(DWORD ex_style, DWORD style, DialogRect r, int id, WORD window_class,
                             std::wstring_view caption) {
  item(ex_style, style, r.x, r.y, r.w, r.h, id);
  ordinal(window_class);
  text(caption);
  word(0);  // no creation data
}

void TemplateWriter::control(DWORD ex_style, DWORD style, DialogRect r, int id, std::wstring_view window_class,
                             std::wstring_view caption) {
  item(ex_style, style, r.x, r.y, r.w, r.h, id);
  text(window_class);
  text(caption);
  word(0);  // no creation data
}

std::vector<WORD> main_dialog_template() {
  TemplateWriter t;
  // Resizable: the design's size is the smallest (the dialog keeps to it).
  t.dialog(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES,
           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER,
           static_cast<int>(kMainWindowControls.size() + 6), kMainWindowTemplate.w, kHeightWithRunStrip,
           platform::to_utf16(kMainWindowTemplate.caption));

  for (const ControlTemplate& c : kMainWindowControls)
    t.control(ex_style_of(c.kind), control_style(static_cast<int>(c.kind)), DialogRect{c.x, c.y, c.w, c.h},
              c.id == kNoId ? -1 : c.id, class_of(c.kind), platform::to_utf16(c.caption));

  // The run strip: the Games button; the cartridge's choices (the label's mnemonic goes to the list); the bar with its
  // words, and Cancel, which only a run enables.
  t.control(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kGamesButtonRect, kGamesButtonId, kButtonClass,
            L"Games...");
  t.control(0, WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, kCartSizeLabelRect, kCartSizeLabelId, kStaticClass,
            platform::to_utf16(ui::kCartSizeCaption));
  t.control(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kCartSizeDroppedRect, kCartSizeId,
            kComboBoxClass, L"");
  t.control(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kSplitRect, kSplitId, kButtonClass,
            platform::to_utf16(ui::kSplitCaption));
  t.control(0, WS_CHILD | WS_VISIBLE, kProgressBarRect, kProgressBarId, PROGRESS_CLASSW, L"");
  t.control(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, kCancelButtonRect, kCancelButtonId,
            kButtonClass, L"Cancel");
  t.align();
  return t.take();
}

}  // namespace tolvmm::win32
