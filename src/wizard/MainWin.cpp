// The installer program: the wizard's one window, from start to end. Built only as the program
// eapack-stub (EAPACK_STUB_MAIN), which every installer and uninstaller carries.
#ifdef EAPACK_STUB_MAIN

#include <exception>

#include "platform/Com.h"
#include "platform/Libraries.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "ui/Dialogs.h"
#include "wizard/FormInstallerWin.h"
#include "wizard/StartupWin.h"

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything else: no DLL is ever taken from the folder the installer was started from.
  eapack::RestrictDllSearchToSystem();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  eapack::TComInit com;
  try {
    eapack::TFormInstaller form(eapack::ProgramFilePath());
    if (!form.Started())
      return 1;
    return form.Run();
  } catch (const std::exception &e) {
    eapack::ShowError(nullptr, eapack::AnsiToWide(e.what()));
    return 1;
  }
}

#endif
