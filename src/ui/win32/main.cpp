// tolvmmw.exe: the window front end on Windows; it opens the main dialog on the settings file beside the program.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "settings/program_dir.h"
#include "ui/win32/main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  // The folder dialog's new style needs OLE on the dialog's thread.
  const HRESULT ole = ::OleInitialize(nullptr);
  {
    tolvmm::win32::MainDialog dialog(tolvmm::default_ini_path());
    dialog.run(instance);
  }
  if (SUCCEEDED(ole)) ::OleUninitialize();
  return 0;
}
