#include "platform/Libraries.h"

#include "platform/OsError.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

bool RestrictDllSearchToSystem() { return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0; }

TSystemLibrary::TSystemLibrary(const std::string &name)
    : Module_(LoadLibraryExW(AnsiToWide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
  if (!Module_)
    throw EOSError("Cannot load " + Quoted(name) + " from the system folder", GetLastError());
}

void *TSystemLibrary::Procedure(const char *name) const {
  return reinterpret_cast<void *>(GetProcAddress(Module_.Raw(), name));
}

} // namespace eapack
