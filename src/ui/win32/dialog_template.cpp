// Builds the dialog template from the control table: header, font, then one item per control, DWORD-aligned.
#include "ui/win32/dialog_template.h"

#include <string_view>

#include "platform/utf16.h"
#include "ui/control_template.h"

namespace tolvmm::win32 {
namespace {

// The predefined window classes of a dialog item, by their ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;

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
  t.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SHELLFONT);
  t.word(static_cast<WORD>(kMainWindowControls.size()));
  t.word(0);  // x and y: DS_CENTER places the dialog
  t.word(0);
  t.word(static_cast<WORD>(kMainWindowTemplate.w));
  t.word(static_cast<WORD>(kMainWindowTemplate.h));
  t.word(0);  // no menu
  t.word(0);  // the dialog class
  t.text(platform::to_utf16(kMainWindowTemplate.caption));
  t.word(kDialogFontPoints);
  t.word(FW_NORMAL);
  t.word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  t.text(kDialogFont);

  for (const ControlTemplate& c : kMainWindowControls) {
    t.align();
    t.dword(0);  // helpID
    t.dword(ex_style_of(c.kind));
    t.dword(control_style(static_cast<int>(c.kind)));
    t.word(static_cast<WORD>(c.x));
    t.word(static_cast<WORD>(c.y));
    t.word(static_cast<WORD>(c.w));
    t.word(static_cast<WORD>(c.h));
    t.dword(static_cast<DWORD>(c.id == kNoId ? -1 : c.id));
    t.ordinal(class_of(c.kind));
    t.text(platform::to_utf16(c.caption));
    t.word(0);  // no creation data
  }
  t.align();
  return t.take();
}

}  // namespace tolvmm::win32
