// The main window's control template as an in-memory Windows dialog template (DLGTEMPLATEEX).
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "ui/control_template.h"

namespace tolvmm::win32 {

// The dialog's font: Windows takes its dialog units from it when it creates the dialog.
inline constexpr const wchar_t* kDialogFont = L"MS Shell Dlg";
inline constexpr WORD kDialogFontPoints = 8;

// The run strip's controls: the Games button opens the Games list; the bar, across kProgressBarRect, shows its window
// text in the middle ("812 of 4096 games"); Cancel is the dialog's IDCANCEL, which Escape presses too.
inline constexpr int kProgressBarId = 1040;
inline constexpr int kGamesButtonId = 1041;
inline constexpr int kCancelButtonId = IDCANCEL;
// The cartridge's choices before the bar: the size's label (its mnemonic goes to the list), the list of sizes and the
// split check box.
inline constexpr int kCartSizeLabelId = 1050;
inline constexpr int kCartSizeId = 1051;
inline constexpr int kSplitId = 1052;
// A drop-down list's rectangle is the list's when dropped: room for the four sizes below the closed box.
inline constexpr DialogRect kCartSizeDroppedRect = {kCartSizeRect.x, kCartSizeRect.y, kCartSizeRect.w,
                                                    kCartSizeRect.h + 4 * 10};

// The predefined window classes of a dialog item, by their ordinals.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;
inline constexpr WORD kComboBoxClass = 0x0085;

// Writes an extended dialog template (DLGTEMPLATEEX and its items) word by word, each item DWORD-aligned.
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
  // The header, in the dialog font (DS_SHELLFONT added), of a dialog of items controls and w x h dialog units.
  void dialog(DWORD ex_style, DWORD style, int items, int w, int h, std::wstring_view caption);
  // An item's fixed part.
  void item(DWORD ex_style, DWORD style, int x, int y, int w, int h, int id);
  // A whole item: a predefined class by its ordinal, or a class by name, with its caption and no creation data.
  void control(DWORD ex_style, DWORD style, DialogRect r, int id, WORD window_class, std::wstring_view caption);
  void control(DWORD ex_style, DWORD style, DialogRect r, int id, std::wstring_view window_class,
               std::wstring_view caption);
  std::vector<WORD> take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

// Every control of kMainWindowControls in its order, with its identifier, caption and rectangle in dialog units, then
// the run strip below them; the dialog's own caption from kMainWindowTemplate, its height the template's with the
// strip. The words are DWORD-aligned, ready for
// DialogBoxIndirectParamW.
std::vector<WORD> main_dialog_template();

// The window class and styles a kind of control gets.
DWORD control_style(int kind);

}  // namespace tolvmm::win32
