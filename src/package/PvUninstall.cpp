#include "package/PvUninstall.h"

#include "package/SubStreams.h"
#include "package/UninstallData.h"

namespace eapack {

void TPvUninstall::Clear() {
  TPvData::Clear();
  FilesToRemove.clear();
  FoldersToRemove.clear();
  HasIntegrity = false;
  Intact = true;
  Roots.clear();
}

void TPvUninstall::LoadFromStream(TStream &stream) {
  Clear();
  SeekAppendedData(stream);
  ReadUninstallData(*this, stream);
}

} // namespace eapack
