// The main window's control template as an in-memory Windows dialog template (DLGTEMPLATEEX).
#pragma once

#include <windows.h>

#include <vector>

namespace tolvmm::win32 {

// The dialog's font: Windows takes its dialog units from it when it creates the dialog.
inline constexpr const wchar_t* kDialogFont = L"MS Shell Dlg";
inline constexpr WORD kDialogFontPoints = 8;

// Every control of kMainWindowControls in its order, with its identifier, caption and rectangle in dialog units, and
// the dialog's own caption and size from kMainWindowTemplate. The words are DWORD-aligned, ready for
// DialogBoxIndirectParamW.
std::vector<WORD> main_dialog_template();

// The window class and styles a kind of control gets.
DWORD control_style(int kind);

}  // namespace tolvmm::win32
