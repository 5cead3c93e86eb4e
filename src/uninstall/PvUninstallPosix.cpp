#include "core/Exceptions.h"
#include "uninstall/PvUninstall.h"

namespace eapack {

// The uninstall run removes Windows files, links and a registry entry; there is none of that here.
void TPvUninstall::Execute() { throw Exception("The uninstall run needs Windows"); }

} // namespace eapack
