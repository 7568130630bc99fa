// The main window's control template as an in-memory Windows dialog template (DLGTEMPLATEEX).
#pragma once

#include <windows.h>

#include <vector>

#include "ui/control_template.h"

namespace tolvmm::win32 {

// The dialog's font: Windows takes its dialog units from it when it creates the dialog.
inline constexpr const wchar_t* kDialogFont = L"MS Shell Dlg";
inline constexpr WORD kDialogFontPoints = 8;

// The run strip's controls: the bar, across kProgressBarRect, shows its window text in the middle ("812 of 4096
// games"); Cancel is the dialog's IDCANCEL, which Escape presses too.
inline constexpr int kProgressBarId = 1040;
inline constexpr int kCancelButtonId = IDCANCEL;
// The cartridge's choices before the bar: the size's label (its mnemonic goes to the list), the list of sizes and the
// split check box.
inline constexpr int kCartSizeLabelId = 1050;
inline constexpr int kCartSizeId = 1051;
inline constexpr int kSplitId = 1052;
// A drop-down list's rectangle is the list's when dropped: room for the four sizes below the closed box.
inline constexpr DialogRect kCartSizeDroppedRect = {kCartSizeRect.x, kCartSizeRect.y, kCartSizeRect.w,
                                                    kCartSizeRect.h + 4 * 10};

// Every control of kMainWindowControls in its order, with its identifier, caption and rectangle in dialog units, then
// the run strip below them; the dialog's own caption from kMainWindowTemplate, its height the template's with the
// strip. The words are DWORD-aligned, ready for
// DialogBoxIndirectParamW.
std::vector<WORD> main_dialog_template();

// The window class and styles a kind of control gets.
DWORD control_style(int kind);

}  // namespace tolvmm::win32
