#include "core/Exceptions.h"
#include "package/PvClasses.h"

namespace eapack {

// The install run writes into Windows' folders, registry and Start menu; there is none of that here.
void TPvInstall::Execute() { throw Exception("The install run needs Windows"); }

} // namespace eapack
