#include "core/Exceptions.h"
#include "package/PvClasses.h"

namespace eapack {

// Stands in until the install engine provides the Windows install run, which replaces this file.
void TPvInstall::Execute() { throw Exception("The install run needs Windows"); }

} // namespace eapack
