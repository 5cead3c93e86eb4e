#include "platform/Libraries.h"

#include "platform/OsError.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// DLLs that the system's own DLLs load by name while the program runs: the themes of common
// controls 6. A loader that resolves such a load with its default search (Wine's does for the
// delayed imports of its own DLLs) would look in the program's folder first; a DLL already loaded is
// taken by its name instead.
const wchar_t *const kLoadedLater[] = {L"uxtheme.dll"};

} // namespace

bool RestrictDllSearchToSystem() {
  const bool restricted = SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
  for (const wchar_t *name : kLoadedLater)
    LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); // stays loaded until the program ends
  return restricted;
}

TSystemLibrary::TSystemLibrary(const std::string &name)
    : Module_(LoadLibraryExW(Utf8ToWide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
  if (!Module_)
    throw EOSError("Cannot load " + Quoted(name) + " from the system folder", GetLastError());
}

void *TSystemLibrary::Procedure(const char *name) const {
  return reinterpret_cast<void *>(GetProcAddress(Module_.Raw(), name));
}

} // namespace eapack
