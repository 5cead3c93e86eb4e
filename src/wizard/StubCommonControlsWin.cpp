// The common controls of the installer program, loaded at their first use. Built only into the
// program eapack-stub (EAPACK_STUB_MAIN).
//
// comctl32 (version 6, through the manifest) is no Known DLL. Imported by the program, it would be
// loaded with it and load what it needs itself (the themes, uxtheme) by the default search, the
// program's folder first, before the program restricts the search. So the program does not import
// it: these definitions stand in for the import library's, load it when first called, after
// RestrictDllSearchToSystem, and forward. A function of comctl32 that the program uses and that is
// missing here brings the import back; StubSafetyTest fails then.
#ifdef EAPACK_STUB_MAIN

#include <cstdlib>

#include "platform/Win.h"

#define WINCOMMCTRLAPI // declared here without dllimport, so that they can be defined
#include <commctrl.h>

namespace {

template <class F> F Procedure(F, const char *name) {
  // From the side-by-side folder that the manifest names.
  static const HMODULE module = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const FARPROC procedure = module ? GetProcAddress(module, name) : nullptr;
  if (!procedure)
    std::abort(); // as the system ends a program whose import it cannot resolve
  return reinterpret_cast<F>(reinterpret_cast<void *>(procedure));
}

#define EAPACK_FORWARD(name, ...)                                                                            \
  static const auto real = Procedure(&name, #name);                                                          \
  return real(__VA_ARGS__)

} // namespace

WINBOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *controls) {
  EAPACK_FORWARD(InitCommonControlsEx, controls);
}
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  EAPACK_FORWARD(ImageList_Create, cx, cy, flags, initial, grow);
}
WINBOOL WINAPI ImageList_Destroy(HIMAGELIST list) { EAPACK_FORWARD(ImageList_Destroy, list); }
WINBOOL WINAPI SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  EAPACK_FORWARD(SetWindowSubclass, window, procedure, id, data);
}
WINBOOL WINAPI RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  EAPACK_FORWARD(RemoveWindowSubclass, window, procedure, id);
}
LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  EAPACK_FORWARD(DefSubclassProc, window, message, wParam, lParam);
}

// Code compiled with the header's dllimport calls through pointers, as an import library has them.
extern "C" {
extern const void *const ImportInitCommonControlsEx __asm__("__imp__InitCommonControlsEx@4");
const void *const ImportInitCommonControlsEx = reinterpret_cast<const void *>(&InitCommonControlsEx);
extern const void *const ImportImageListCreate __asm__("__imp__ImageList_Create@20");
const void *const ImportImageListCreate = reinterpret_cast<const void *>(&ImageList_Create);
extern const void *const ImportImageListDestroy __asm__("__imp__ImageList_Destroy@4");
const void *const ImportImageListDestroy = reinterpret_cast<const void *>(&ImageList_Destroy);
extern const void *const ImportSetWindowSubclass __asm__("__imp__SetWindowSubclass@16");
const void *const ImportSetWindowSubclass = reinterpret_cast<const void *>(&SetWindowSubclass);
extern const void *const ImportRemoveWindowSubclass __asm__("__imp__RemoveWindowSubclass@12");
const void *const ImportRemoveWindowSubclass = reinterpret_cast<const void *>(&RemoveWindowSubclass);
extern const void *const ImportDefSubclassProc __asm__("__imp__DefSubclassProc@16");
const void *const ImportDefSubclassProc = reinterpret_cast<const void *>(&DefSubclassProc);
}

#endif
