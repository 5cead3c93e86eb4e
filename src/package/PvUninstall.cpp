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
  // A data file holds the data from its start; a program, after its program part.
  if (IsUninstallDataFile(stream))
    stream.Seek(0, TSeekOrigin::Beginning);
  else
    SeekAppendedData(stream);
  ReadUninstallData(*this, stream);
}

} // namespace eapack
