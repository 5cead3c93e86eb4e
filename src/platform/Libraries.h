#pragma once
// Loading of DLLs. The program takes every DLL from the system folder only, so that a DLL planted
// beside the installer (often in a Downloads folder) is never loaded.
#include <string>

#include "platform/Handles.h"

namespace eapack {

// Makes the system folder the only place LoadLibrary searches, and loads from it the DLLs that the
// system's own DLLs load by name later (the themes of common controls 6); the first thing the
// program does. False when the system lacks the call.
bool RestrictDllSearchToSystem();

// A DLL loaded from the system folder; frees it when it goes.
class TSystemLibrary {
public:
  // Raises EOSError naming the DLL when it cannot be loaded.
  explicit TSystemLibrary(const std::string &name);

  // The address of an export, or null.
  void *Procedure(const char *name) const;
  void *RawModule() const { return Module_.Raw(); }

private:
  TLibraryHandle Module_;
};

} // namespace eapack
